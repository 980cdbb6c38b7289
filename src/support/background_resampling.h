// Resampling in the background of a run. The replicates need only the data as read and the tree;
// the main analysis's branch changes are needed only to count agreement at the end. So a run
// starts them as soon as the data are backed up, and they use the threads while the main
// analysis, TNT's reconstruction of the ancestral shapes and the decay steps run.
#pragma once

#include "core/random_generator.h"
#include "data/settings.h"
#include "data/tree.h"
#include "stages/data_backup.h"
#include "support/decay_analysis.h"
#include "support/progress_line.h"
#include "support/resampling.h"
#include "timing/branch_changes.h"

#include <atomic>
#include <future>
#include <optional>
#include <ostream>

namespace vorlan {

class BackgroundResampling {
  public:
    // Starts runReplicates on a thread of its own, drawing from `random`, which nothing else may
    // use until wait() returns, and reading `backup`, which must stay unchanged until then. The
    // settings and the tree are copied. The progress line (on `terminal`, when given) stays off
    // the screen until wait(), where the run announces the resampling.
    BackgroundResampling(const DataBackup& backup, Tree tree, RunSettings settings, int rootSideNode,
                         RandomGenerator& random, int threadCount, std::ostream* terminal);
    // A resampling never waited for (the run failed on the way) starts no further replicate and
    // waits for those running.
    ~BackgroundResampling();
    BackgroundResampling(const BackgroundResampling&) = delete;
    BackgroundResampling& operator=(const BackgroundResampling&) = delete;

    // Shows the progress line, waits for the last replicate and returns the support of the main
    // result's changes; a failure of the resampling is rethrown here. Call it once.
    SupportValues wait(const BranchChanges& mainChanges);

  private:
    ReplicateSigns run();

    const DataBackup& backup_;
    const Tree tree_;
    const RunSettings settings_;
    int rootSideNode_;
    RandomGenerator& random_;
    int threadCount_;
    std::atomic<bool> stop_{false};
    std::optional<ProgressLine> progress_;
    std::future<ReplicateSigns> result_; // not valid when no thread could be started
};

} // namespace vorlan
