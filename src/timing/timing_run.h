// The timing analysis as the run, the decay analysis and the resampling call it: the searches and
// choices for every pair of species, then the reconstruction and the changes on every branch.
#pragma once

#include "data/dataset.h"
#include "data/settings.h"
#include "data/tree.h"
#include "stages/stage_model.h"
#include "timing/branch_changes.h"
#include "timing/timing_analysis.h"
#include "timing/timing_searches.h"

namespace vorlan {

// Sizes the pair table and computes the step penalty into stepPenalty and savedStepPenalty, so
// that a caller can print the penalty line (printStepPenalty) before the long searches. A penalty
// that is not a finite number is a RunError. With -y (settings.decay) the analysis keeps the
// distances its searches measure, for the decay steps to reprice.
void setUpTimingAnalysis(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                         const RunSettings& settings);

// The pairwise part of a main run or of a resampling replicate: setUpTimingAnalysis, then every
// ordered pair compared as is, the timing-change searches, the choice, the triangle repair and
// the root side. Prints nothing.
void runTimingSearches(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                       const Tree& tree, const RunSettings& settings);

// The same with the step penalty already set in `analysis` (the decay analysis raises it step by
// step): comparisons, searches, choice and repair. A distance or cost that is not a finite
// number is a RunError naming the two species.
void searchAndChooseChanges(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                            bool endpointsOnly);
// The same with the searches' work tables in `room`, kept for the next call on the same thread.
void searchAndChooseChanges(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                            bool endpointsOnly, SearchRoom& room);

// searchAndChooseChanges on data whose distances the analysis has already measured, with a new
// step penalty: only the costs, the choice and the repair are rebuilt (the decay analysis).
void repriceAndChooseChanges(TimingAnalysis& analysis);

// Optimises the states on the tree (timingTreeLength), marks the optimal ones, picks one
// reconstruction and codes the change of every branch into `changes`.
void reconstructTimingChanges(TimingAnalysis& analysis, const Tree& tree, BranchChanges& changes);

// The same, coding into the analysis's own branchChange (the main run).
void reconstructTimingChanges(TimingAnalysis& analysis, const Tree& tree);

} // namespace vorlan
