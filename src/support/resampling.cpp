#include "support/resampling.h"

#include "core/huge_pages.h"
#include "core/parallel_tasks.h"
#include "core/table_index.h"
#include "stages/age_ranges.h"
#include "stages/ontogeny_preparation.h"
#include "stages/stage_model.h"
#include "timing/timing_analysis.h"
#include "timing/timing_run.h"

#include <cstddef>
#include <mutex>

namespace vorlan {

namespace {

// A replicate keeps the generator state it starts from: the draws are made once, in replicate
// order, and each replicate repeats its own share of them wherever it runs.
std::vector<RandomGenerator> drawAllSubsamples(const DataBackup& backup, RandomGenerator& random,
                                               int replicates) {
    std::vector<RandomGenerator> starts;
    starts.reserve(at(replicates));
    for (int r = 0; r < replicates; ++r) {
        starts.push_back(random);
        (void)drawSubsample(backup, random);
    }
    return starts;
}

} // namespace

std::vector<int> drawSubsample(const DataBackup& backup, RandomGenerator& random) {
    std::vector<int> kept;
    for (const Species& species : backup.data.species) {
        for (const int x : species.specimenIndex) {
            const bool extreme = x == species.maxAgeSpecimen || x == species.minAgeSpecimen;
            if (extreme || random.next() % 100 > 30) {
                kept.push_back(x);
            }
        }
    }
    return kept;
}

void buildReplicateData(const DataBackup& backup, const std::vector<int>& kept, Dataset& replicate) {
    const Dataset& source = backup.data;
    replicate.landmarkCount = source.landmarkCount;
    replicate.dimensionCount = source.dimensionCount;
    replicate.specimensRead = source.specimensRead;
    replicate.configurationCount = static_cast<int>(kept.size());
    // Room for the most records the interpolation can leave (every real one and 200 pseudo-
    // specimens per species), taken before the kept records are written, so that neither they nor
    // a replicate's pseudo-specimens ever move the tables.
    const int pseudoSpecimens = source.speciesCount() * kFineStageCount;
    const int mostRecords = backup.realSpecimenCount() + pseudoSpecimens;
    // The kept shapes are read where the backup holds them: a replicate stores only those of its
    // pseudo-specimens, without z in two dimensions. Its records are its own, each step writing
    // their stages. The room for those is the same in every replicate whatever it keeps, so the
    // table taken by the first replicate on a thread serves every later one: room that grew with
    // each replicate keeping fewer records than any before was taken anew, and its pages zeroed.
    replicate.shapes.borrow(source.shapes, kept);
    replicate.shapes.storeOwnWithoutZ(source.dimensionCount == 2);
    replicate.shapes.reserve(static_cast<int>(kept.size()) + pseudoSpecimens);
    reserveWithHugePages(replicate.specimens, at(mostRecords));
    replicate.specimens.resize(kept.size());
    for (std::size_t j = 0; j < kept.size(); ++j) {
        replicate.specimens[j] = source.specimens[at(kept[j])];
    }

    // A species' id is its own index, in the backup as in the replicate: every kept record joins
    // its species' list, in record order, in one pass.
    replicate.species = source.species;
    for (Species& species : replicate.species) {
        species.specimenIndex.clear();
    }
    for (std::size_t m = 0; m < replicate.specimens.size(); ++m) {
        const int species = replicate.specimens[m].speciesIndex;
        replicate.species[at(species)].specimenIndex.push_back(static_cast<int>(m));
    }
    computeAgeRanges(replicate);
}

void runReplicate(const DataBackup& backup, const std::vector<int>& kept, const Tree& tree,
                  const RunSettings& settings, int rootSideNode, ReplicateWorkspace& workspace) {
    Dataset& data = workspace.data;
    StageModel& stages = workspace.stages;
    TimingAnalysis& analysis = workspace.analysis;
    buildReplicateData(backup, kept, data);
    rebuildOntogenies(data, stages, workspace.fineStages, settings.keepSpecimens);
    analysis.threadCount = 1; // the replicates themselves fill the threads
    // A replicate is never repriced: each pair's change is chosen as the pair is priced, and
    // neither the pairs' records nor the distances are kept.
    analysis.keepsPairRecords = false;
    setUpTimingAnalysis(analysis, data, stages, settings);
    analysis.keepsDistances = false;
    searchAndChooseChanges(analysis, data, stages, settings.endpointsOnly, workspace.searchRoom);
    analysis.rootSideNode = rootSideNode;
    reconstructTimingChanges(analysis, tree, workspace.changes);
}

void countAgreement(const BranchChanges& mainChanges, const BranchChanges& replicateChanges,
                    std::vector<std::array<int, 2>>& supportCount) {
    for (std::size_t v = 0; v < mainChanges.size(); ++v) {
        for (const std::size_t side : {std::size_t{0}, std::size_t{1}}) {
            const int main = mainChanges[v][side];
            const int replicate = replicateChanges[v][side];
            if ((main > 0 && replicate > 0) || (main < 0 && replicate < 0)) {
                ++supportCount[v][side];
            }
        }
    }
}

ReplicateSigns runReplicates(const DataBackup& backup, const Tree& tree, const RunSettings& settings,
                             int rootSideNode, RandomGenerator& random, int threadCount,
                             ProgressLine& progress, const std::atomic<bool>* stop) {
    const int replicates = settings.replicates;
    const std::vector<RandomGenerator> starts = drawAllSubsamples(backup, random, replicates);

    // The counts are whole numbers, so adding each replicate's signs as it finishes gives the
    // same sums as adding them in replicate order, without keeping every replicate's changes.
    const std::size_t nodes = at(tree.nodeCount);
    const BranchChanges upward(nodes, {1, 1});
    const BranchChanges downward(nodes, {-1, -1});
    ReplicateSigns signs{std::vector<std::array<int, 2>>(nodes, {0, 0}),
                         std::vector<std::array<int, 2>>(nodes, {0, 0})};
    std::mutex countLock;
    std::vector<ReplicateWorkspace> workspaces(at(workerCount(replicates, threadCount)));
    runTasksOnWorkers(replicates, threadCount, [&](int r, int worker) {
        if (stop != nullptr && *stop) {
            return;
        }
        RandomGenerator draws = starts[at(r)];
        ReplicateWorkspace& workspace = workspaces[at(worker)];
        runReplicate(backup, drawSubsample(backup, draws), tree, settings, rootSideNode, workspace);
        {
            const std::lock_guard<std::mutex> lock(countLock);
            countAgreement(upward, workspace.changes, signs.upward);
            countAgreement(downward, workspace.changes, signs.downward);
        }
        progress.advance();
    });
    return signs;
}

SupportValues supportPercent(const BranchChanges& mainChanges, const ReplicateSigns& signs, int replicates) {
    SupportValues percent(mainChanges.size());
    for (std::size_t v = 0; v < mainChanges.size(); ++v) {
        for (const std::size_t side : {std::size_t{0}, std::size_t{1}}) {
            const int main = mainChanges[v][side];
            const int agreeing = main > 0 ? signs.upward[v][side] : main < 0 ? signs.downward[v][side] : 0;
            percent[v][side] = agreeing * 100.0 / replicates;
        }
    }
    return percent;
}

SupportValues runResampling(const DataBackup& backup, const Tree& tree, const RunSettings& settings,
                            const BranchChanges& mainChanges, int rootSideNode, RandomGenerator& random,
                            int threadCount, ProgressLine& progress) {
    const ReplicateSigns signs =
        runReplicates(backup, tree, settings, rootSideNode, random, threadCount, progress);
    return supportPercent(mainChanges, signs, settings.replicates);
}

} // namespace vorlan
