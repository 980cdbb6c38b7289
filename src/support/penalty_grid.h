// The penalty factors tested: the timing analysis repeated at every penalty factor from 0 to 5 on
// the run's own data, without TNT, so that a change that holds at every factor can be told from
// one that appears only without a penalty or that moves from a branch to its parent as changes
// grow dearer.
#pragma once

#include "data/settings.h"
#include "data/tree.h"
#include "stages/stage_model.h"
#include "timing/branch_changes.h"
#include "timing/timing_analysis.h"

#include <array>
#include <vector>

namespace vorlan {

inline constexpr int kLowestGridFactor = 0;
inline constexpr int kHighestGridFactor = 5;

// The result at one penalty factor: every branch's change in stages and every node's place on the
// axis of aligned stages, as the run places its own (the positions the branch table reads).
struct PenaltyGridColumn {
    int penaltyFactor = 0;
    BranchChanges branchChange;
    std::vector<double> onsetPosition; // per node
    std::vector<double> offsetPosition;
};

struct PenaltyGrid {
    std::vector<PenaltyGridColumn> columns; // factor 0 to 5, in order; empty when not asked for
};

// Per node, the move of its onset and offset from its parent's in aligned stages (0 at the root).
std::array<double, 2> alignedChangeAt(const PenaltyGridColumn& column, const Tree& tree, int node);

// The grid of a run: the main analysis, which kept the distances its searches measured, is left as
// it is; a copy of it is repriced at each factor's step penalty and its changes coded on the tree
// from the main analysis's root side. The same changes as a run with -p f finds, at a fraction of
// its cost: only the step penalty differs between the factors.
PenaltyGrid runPenaltyGrid(const TimingAnalysis& mainAnalysis, const StageModel& stages, int dimensionCount,
                           const Tree& tree, const RunSettings& settings);

} // namespace vorlan
