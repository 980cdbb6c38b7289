// Resampling support: in every replicate about 30 % of each species' configurations are left out
// at random (never its youngest or its oldest), the ontogenies and the whole timing analysis are
// rebuilt from what is left, and each changed branch end of the main result counts the replicates
// whose change there has the same sign.
#pragma once

#include "core/random_generator.h"
#include "data/dataset.h"
#include "data/settings.h"
#include "data/tree.h"
#include "stages/data_backup.h"
#include "stages/fine_stages.h"
#include "stages/stage_model.h"
#include "support/decay_analysis.h"
#include "support/progress_line.h"
#include "timing/branch_changes.h"
#include "timing/timing_analysis.h"
#include "timing/timing_searches.h"

#include <atomic>
#include <vector>

namespace vorlan {

// The records of the backup kept in one replicate, in species order and then list order. One
// draw per configuration that is not its species' youngest or oldest; kept when draw % 100 > 30.
std::vector<int> drawSubsample(const DataBackup& backup, RandomGenerator& random);

// One replicate's data set: the kept records, each species listing its own in order, and the age
// ranges. configurationCount is the number of records kept. The kept shapes are borrowed from the
// backup (see ConfigurationTable::borrow), which must outlive the replicate's use of them.
// `replicate` may hold an earlier replicate's data set: it is rewritten, and only its room is reused.
void buildReplicateData(const DataBackup& backup, const std::vector<int>& kept, Dataset& replicate);

// What one thread keeps from one replicate to the next: the replicate's data set, stages,
// interpolation tables and timing analysis. Every replicate rewrites them, so their tables are
// allocated by a thread's first replicate and then only reused.
struct ReplicateWorkspace {
    Dataset data;
    StageModel stages;
    FineStageTables fineStages;
    TimingAnalysis analysis;
    SearchRoom searchRoom;
    BranchChanges changes; // the replicate's result
};

// The branch changes of one replicate, into workspace.changes: its data set from the kept
// records, interpolation, stages, stage means and the timing analysis, the root side being the
// main analysis's. What an earlier replicate left in the workspace does not change the result.
void runReplicate(const DataBackup& backup, const std::vector<int>& kept, const Tree& tree,
                  const RunSettings& settings, int rootSideNode, ReplicateWorkspace& workspace);

// Adds one to a branch end's count when the main result changed it and the replicate changed it in
// the same direction.
void countAgreement(const BranchChanges& mainChanges, const BranchChanges& replicateChanges,
                    std::vector<std::array<int, 2>>& supportCount);

// How many replicates changed each branch end upwards and how many downwards (their agreement with
// a change up, and with a change down, at every end). The agreement with any main result follows,
// so the replicates can run before the main result is known.
struct ReplicateSigns {
    std::vector<std::array<int, 2>> upward; // per node, per side
    std::vector<std::array<int, 2>> downward;
};

// The replicates: the subsamples of all settings.replicates replicates drawn from `random` in
// replicate order, the replicates run on `threadCount` threads, each in its own workspace, and the
// signs of their changes counted as each finishes. The run's own data are not touched, and the
// counts do not depend on the number of threads. Once `stop` (when given) is set, no further
// replicate starts and the counts mean nothing: the run that set it has failed and only waits for
// the replicates already running.
ReplicateSigns runReplicates(const DataBackup& backup, const Tree& tree, const RunSettings& settings,
                             int rootSideNode, RandomGenerator& random, int threadCount,
                             ProgressLine& progress, const std::atomic<bool>* stop = nullptr);

// Per node the percentage of the replicates that agree with the main result (count x 100.0 / N).
SupportValues supportPercent(const BranchChanges& mainChanges, const ReplicateSigns& signs, int replicates);

// The whole analysis: runReplicates, then supportPercent.
SupportValues runResampling(const DataBackup& backup, const Tree& tree, const RunSettings& settings,
                            const BranchChanges& mainChanges, int rootSideNode, RandomGenerator& random,
                            int threadCount, ProgressLine& progress);

} // namespace vorlan
