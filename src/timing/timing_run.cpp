/*
 * Runs the steps of the timing analysis in the order their shared TimingAnalysis requires. Set-up
 * fixes the table sizes and the penalty, the searches price the pairs, and the choice and triangle
 * repair settle the costs that the tree passes then read. Repricing enters this chain after the
 * measuring, with a new penalty on kept distances.
 */
#include "timing/timing_run.h"

#include "timing/branch_coding.h"
#include "timing/change_choice.h"
#include "timing/cost_repair.h"
#include "timing/pair_comparison.h"
#include "timing/state_optimisation.h"
#include "timing/timing_searches.h"

#include <utility>

namespace vorlan {

void setUpTimingAnalysis(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                         const RunSettings& settings) {
    preparePairTable(analysis, stages.speciesCount, stages.stageCount);
    analysis.stepPenalty =
        computeStepPenalty(stages, data.dimensionCount, settings.penaltyFactor, settings.endpointsOnly);
    // Checked before the penalty is saved, so savedStepPenalty never takes a value that fails.
    requireFiniteStepPenalty(analysis.stepPenalty);
    analysis.savedStepPenalty = analysis.stepPenalty;
    // The decay steps and the penalty grid reprice the distances the searches measure: a run with
    // -y or --penalties keeps them.
    analysis.keepsDistances = settings.decay || settings.penaltyGrid;
}

void runTimingSearches(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                       const Tree& tree, const RunSettings& settings) {
    setUpTimingAnalysis(analysis, data, stages, settings);
    searchAndChooseChanges(analysis, data, stages, settings.endpointsOnly);
    analysis.rootSideNode = chooseRootSide(tree);
}

void searchAndChooseChanges(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                            bool endpointsOnly) {
    SearchRoom room;
    searchAndChooseChanges(analysis, data, stages, endpointsOnly, room);
}

void searchAndChooseChanges(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                            bool endpointsOnly, SearchRoom& room) {
    // After setUpTimingAnalysis the sizes already match, and this call only brings the distance
    // tables in line with keepsDistances, which was set after the first one.
    preparePairTable(analysis, stages.speciesCount, stages.stageCount);
    // The as-is distances come first because the choice weighs them against the variants, and
    // without records it is made as soon as a pair is priced.
    compareAllPairsAsIs(analysis, stages, data.dimensionCount, endpointsOnly);
    runTransformations(analysis, data, stages, endpointsOnly, room);
    requireFiniteComparisons(analysis, data);
    chooseChanges(analysis);
    repairTriangles(analysis);
}

void repriceAndChooseChanges(TimingAnalysis& analysis) {
    // Needs keepsDistances, or it throws std::logic_error, and also the pair records: without them
    // the as-is distances were overwritten by chosen costs.
    repriceTransformations(analysis);
    chooseChanges(analysis);
    repairTriangles(analysis);
}

void reconstructTimingChanges(TimingAnalysis& analysis, const Tree& tree, BranchChanges& changes) {
    prepareTreeTables(analysis, tree.nodeCount);
    // The upward pass fills the state costs that the downward pass marks from, and the pick
    // chooses among the marked states. rootSideNode must be set by now; runTimingSearches does
    // that, searchAndChooseChanges does not.
    analysis.timingTreeLength = optimiseStates(analysis, tree);
    markOptimalStates(analysis, tree);
    pickReconstruction(analysis, tree);
    codeBranchChanges(analysis, tree, changes);
}

void reconstructTimingChanges(TimingAnalysis& analysis, const Tree& tree) {
    // Coded into a local first, so an exception on the way leaves the earlier branchChange whole.
    BranchChanges changes;
    reconstructTimingChanges(analysis, tree, changes);
    analysis.branchChange = std::move(changes);
}

} // namespace vorlan
