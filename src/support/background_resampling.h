// Resampling in the background of a run. The replicates need only the data as read, the tree and
// the main analysis's branch changes, so a run starts them as soon as those are known and they use
// the threads while TNT reconstructs the ancestral shapes and the decay steps run.
#pragma once

#include "data/random_generator.h"
#include "data/settings.h"
#include "data/tree.h"
#include "stages/data_backup.h"
#include "support/decay_analysis.h"
#include "support/progress_line.h"
#include "timing/branch_changes.h"

#include <atomic>
#include <future>
#include <optional>
#include <ostream>

namespace vorlan {

class BackgroundResampling {
  public:
    // Starts runResampling on a thread of its own, drawing from `random`, which nothing else may
    // use until wait() returns. The progress line (on `terminal`, when given) stays off the screen
    // until wait(), where the run announces the resampling. `backup`, `tree` and `settings` must
    // stay unchanged until then; the branch changes are copied.
    BackgroundResampling(const DataBackup& backup, const Tree& tree, const RunSettings& settings,
                         BranchChanges mainChanges, int rootSideNode, RandomGenerator& random,
                         int threadCount, std::ostream* terminal);
    // A resampling never waited for (the run failed on the way) starts no further replicate and
    // waits for those running.
    ~BackgroundResampling();
    BackgroundResampling(const BackgroundResampling&) = delete;
    BackgroundResampling& operator=(const BackgroundResampling&) = delete;

    // Shows the progress line, waits for the last replicate and returns the support values; a
    // failure of the resampling is rethrown here. Call it once.
    SupportValues wait();

  private:
    SupportValues run();

    const DataBackup& backup_;
    const Tree& tree_;
    const RunSettings& settings_;
    BranchChanges mainChanges_;
    int rootSideNode_;
    RandomGenerator& random_;
    int threadCount_;
    std::atomic<bool> stop_{false};
    std::optional<ProgressLine> progress_;
    std::future<SupportValues> result_; // not valid when no thread could be started
};

} // namespace vorlan
