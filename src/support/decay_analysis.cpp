/*
 * Reruns the timing analysis under a growing step penalty and notes for each branch end the first
 * step at which its change is gone. runDecayAnalysis supplies the rerun as a callback on its own
 * copy of the main analysis, and computeDecayValues drives the steps. The values themselves carry
 * the state: kDecayNotVanished marks a change still standing, and the loop ends when none is left
 * below the root or the step limit is reached.
 */
#include "support/decay_analysis.h"

#include "core/interruption.h"
#include "core/table_index.h"
#include "timing/pair_comparison.h"
#include "timing/timing_run.h"

#include <cstddef>

namespace vorlan {

namespace {

// Unchanged ends start at 0.0 and stay there, even if a rerun brings up a change, because
// recordStep replaces only the kDecayNotVanished mark.
SupportValues initialDecayValues(const BranchChanges& mainChanges) {
    SupportValues values(mainChanges.size());
    for (std::size_t v = 0; v < mainChanges.size(); ++v) {
        for (const int side : {kOnsetSide, kOffsetSide}) {
            values[v][at(side)] = mainChanges[v][at(side)] != 0 ? kDecayNotVanished : 0.0;
        }
    }
    return values;
}

void recordStep(const Tree& tree, const BranchChanges& stepChanges,
                const std::vector<std::array<int, 6>>& mainKindCount, int step, SupportValues& values) {
    const double value = step * 0.2;
    for (int v = 0; v < tree.nodeCount; ++v) {
        if (v == tree.root()) {
            continue;
        }
        std::array<double, 2>& entry = values[at(v)];
        // Writing 0.0 also clears the mark, so an ambiguous branch does not keep the loop running.
        if (mainKindCount[at(v)][kAmbiguityEntry] > 1 && tree.parent[at(v)] != tree.root()) {
            entry = {0.0, 0.0};
            continue;
        }
        for (const int side : {kOnsetSide, kOffsetSide}) {
            // Only the first disappearance counts: a change gone at step 2 and back at step 4
            // keeps 0.4.
            if (stepChanges[at(v)][at(side)] == 0 && entry[at(side)] == kDecayNotVanished) {
                entry[at(side)] = value;
            }
        }
    }
}

// The root is left out because recordStep skips it; a mark there would hold the loop to its last
// step.
bool anyChangeLeft(const Tree& tree, const SupportValues& values) {
    for (int v = 0; v < tree.nodeCount; ++v) {
        if (v != tree.root() && (values[at(v)][kOnsetSide] == kDecayNotVanished ||
                                 values[at(v)][kOffsetSide] == kDecayNotVanished)) {
            return true;
        }
    }
    return false;
}

} // namespace

double decayStartPenalty(const TimingAnalysis& mainAnalysis, const StageModel& stages, int dimensionCount,
                         const RunSettings& settings) {
    if (settings.penaltyFactor != 0) {
        return mainAnalysis.stepPenalty;
    }
    return computeStepPenalty(stages, dimensionCount, 1, settings.endpointsOnly);
}

SupportValues computeDecayValues(const Tree& tree, const BranchChanges& mainChanges,
                                 const std::vector<std::array<int, 6>>& mainKindCount, double startPenalty,
                                 bool factorZero, const DecayStep& rerun, ProgressLine& progress) {
    SupportValues values = initialDecayValues(mainChanges);
    // P carries over from step to step, so the factors multiply up. A start of 0.5 gives 1, 3, 12,
    // or 0.5, 1, 3 with factorZero.
    double P = startPenalty;
    for (int f = 1; f <= kMaxDecaySteps; ++f) {
        throwIfInterrupted(); // each step is a whole analysis: an interrupted run stops between them
        // The growth as the analysis has always made it: with factor 0 the first step keeps the
        // factor-1 penalty, then 2, 6, 24... times it; otherwise 2, 6, 24... times the main one.
        P = factorZero ? P + (f - 1) * P : P + f * P;
        recordStep(tree, rerun(P), mainKindCount, f, values);
        progress.advance();
        // Tested after the rerun, so one step is made even when the main result has no changes.
        if (!anyChangeLeft(tree, values)) {
            break;
        }
    }
    return values;
}

SupportValues runDecayAnalysis(const TimingAnalysis& mainAnalysis, const StageModel& stages,
                               int dimensionCount, const Tree& tree,
                               const std::vector<std::array<int, 6>>& mainKindCount,
                               const RunSettings& settings, ProgressLine& progress) {
    TimingAnalysis work = mainAnalysis;
    const DecayStep reprice = [&](double stepPenalty) {
        // The new penalty must be in place before repricing, and the changes must be chosen before
        // they are reconstructed on the tree. All steps share `work`, so it keeps the state of the
        // step before.
        work.stepPenalty = stepPenalty;
        repriceAndChooseChanges(work);
        BranchChanges changes;
        reconstructTimingChanges(work, tree, changes);
        return changes;
    };
    return computeDecayValues(tree, mainAnalysis.branchChange, mainKindCount,
                              decayStartPenalty(mainAnalysis, stages, dimensionCount, settings),
                              settings.penaltyFactor == 0, reprice, progress);
}

} // namespace vorlan
