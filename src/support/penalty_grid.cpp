/*
 * Reruns the pricing and tree steps of the timing analysis once per penalty factor, and reads from
 * a finished column how far a node lies from its parent. Within a factor the order is fixed, as
 * each step works on the previous one's result: step penalty, choice of changes, coding on the
 * tree, placement.
 */
#include "support/penalty_grid.h"

#include "core/interruption.h"
#include "core/table_index.h"
#include "results/reconstruction.h"
#include "timing/pair_comparison.h"
#include "timing/timing_run.h"
#include "tnt/placement.h"

#include <utility>

namespace vorlan {

std::array<double, 2> alignedChangeAt(const PenaltyGridColumn& column, const Tree& tree, int node) {
    const int parent = tree.parent[at(node)];
    // The root has no parent entry to index, so it must leave here.
    if (parent < 0) {
        return {0.0, 0.0};
    }
    // Positive means later than the parent: onsets 3.5 and 2.0 give 1.5.
    return {column.onsetPosition[at(node)] - column.onsetPosition[at(parent)],
            column.offsetPosition[at(node)] - column.offsetPosition[at(parent)]};
}

PenaltyGrid runPenaltyGrid(const TimingAnalysis& mainAnalysis, const StageModel& stages, int dimensionCount,
                           const Tree& tree, const RunSettings& settings) {
    PenaltyGrid grid;
    // Copied once for all factors; each pass overwrites the penalty, so none accumulates.
    TimingAnalysis work = mainAnalysis;
    for (int factor = kLowestGridFactor; factor <= kHighestGridFactor; ++factor) {
        throwIfInterrupted(); // each factor is a whole analysis on the tree
        work.stepPenalty = computeStepPenalty(stages, dimensionCount, factor, settings.endpointsOnly);
        requireFiniteStepPenalty(work.stepPenalty);
        repriceAndChooseChanges(work);
        PenaltyGridColumn column;
        column.penaltyFactor = factor;
        reconstructTimingChanges(work, tree, column.branchChange);
        // The axis as the run places its own ontogenies, without the shapes TNT adds to it.
        AncestralReconstruction placement;
        placeOntogenies(tree, column.branchChange, kAnalysisStageCount, placement);
        column.onsetPosition = std::move(placement.onsetPosition);
        column.offsetPosition = std::move(placement.offsetPosition);
        // Factors start at 0, so columns[f] holds factor f.
        grid.columns.push_back(std::move(column));
    }
    return grid;
}

} // namespace vorlan
