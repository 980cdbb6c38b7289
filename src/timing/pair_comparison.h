// The comparison of two species' ontogenies as they are, stage by stage, and the step penalty
// that every stage of change in developmental timing costs.
#pragma once

#include "data/dataset.h"
#include "stages/stage_model.h"
#include "timing/timing_analysis.h"

#include <ostream>

namespace vorlan {

// The asIsDistance of every record [reference][compared] of distinct species: the mean distance
// between their stage means, or with `endpointsOnly` the mean of the distances at the first and the
// last stage. The references are spread over analysis.threadCount threads.
void compareAllPairsAsIs(TimingAnalysis& analysis, const StageModel& stages, int dimensionCount,
                         bool endpointsOnly);

// The mean distance between consecutive stage means of one species (with `endpointsOnly`, the
// mean of its first and its last step).
double meanStageStep(const StageModel& stages, int dimensionCount, int species, bool endpointsOnly);

// P = penaltyFactor x (mean over the species of meanStageStep) / (3 K).
double computeStepPenalty(const StageModel& stages, int dimensionCount, int penaltyFactor,
                          bool endpointsOnly);

// Coordinates near the largest double are finite, but the distances between them overflow: a
// step penalty, an as-is distance or a variant cost that is not a finite number ends the run
// with a message instead of reaching the choices and the results as inf or nan.
void requireFiniteStepPenalty(double stepPenalty);
void requireFiniteComparisons(const TimingAnalysis& analysis, const Dataset& data);

// "\nPenalty:%f" with P, except in the original frame of comparison.
void printStepPenalty(std::ostream& out, double stepPenalty, int penaltyFactor);

} // namespace vorlan
