// Decay values: how firmly each change in developmental timing of the main result is supported.
// The timing analysis is repeated with an ever larger step penalty, and every branch end that
// changed records the step at which its change vanishes (0.2 per step).
#pragma once

#include "data/settings.h"
#include "data/tree.h"
#include "stages/stage_model.h"
#include "support/progress_line.h"
#include "timing/branch_changes.h"
#include "timing/timing_analysis.h"

#include <array>
#include <functional>
#include <vector>

namespace vorlan {

inline constexpr int kMaxDecaySteps = 300;
inline constexpr double kDecayNotVanished = -1.0;

using SupportValues = std::vector<std::array<double, 2>>; // per node, [kOnsetSide or kOffsetSide]

// The branch changes of the timing analysis rerun on the same data with the given step penalty.
using DecayStep = std::function<BranchChanges(double stepPenalty)>;

// The step penalty the decay steps grow from: the main penalty, or with penalty factor 0 the
// penalty of factor 1 (a free change cannot be made dearer by multiplying it).
double decayStartPenalty(const TimingAnalysis& mainAnalysis, const StageModel& stages, int dimensionCount,
                         const RunSettings& settings);

// The decay values from the main branch changes and the main kindCount: up to kMaxDecaySteps
// reruns, the penalty raised before each (by (f - 1) x P with factor 0, by f x P otherwise), until
// no changed branch end below the root is left. A branch whose kind of change was ambiguous in the
// main analysis (kindCount entry 5 above 1), unless it hangs from the root, gets 0.0 at both ends.
SupportValues computeDecayValues(const Tree& tree, const BranchChanges& mainChanges,
                                 const std::vector<std::array<int, 6>>& mainKindCount, double startPenalty,
                                 bool factorZero, const DecayStep& rerun, ProgressLine& progress);

// The decay analysis of a run. The main analysis is left as it is: the steps run on a copy of it,
// which keeps the distances the main searches measured and only reprices them.
SupportValues runDecayAnalysis(const TimingAnalysis& mainAnalysis, const StageModel& stages,
                               int dimensionCount, const Tree& tree,
                               const std::vector<std::array<int, 6>>& mainKindCount,
                               const RunSettings& settings, ProgressLine& progress);

} // namespace vorlan
