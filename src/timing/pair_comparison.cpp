#include "timing/pair_comparison.h"

#include "core/errors.h"
#include "core/parallel_tasks.h"
#include "core/text_format.h"
#include "data/settings.h"
#include "stages/configuration_distance.h"

#include <algorithm>
#include <cmath>

namespace vorlan {

namespace {

bool pairIsFinite(const TimingAnalysis& analysis, int reference, int compared) {
    const std::size_t S = static_cast<std::size_t>(analysis.speciesCount);
    return std::isfinite(analysis.pair(reference, compared).asIsDistance) &&
           analysis.finiteCosts[static_cast<std::size_t>(reference) * S +
                                static_cast<std::size_t>(compared)] != 0;
}

} // namespace

void compareAsIs(TimingAnalysis& analysis, const StageModel& stages, int dimensionCount, int reference,
                 int compared, bool endpointsOnly) {
    const int K = stages.stageCount;
    auto distanceAt = [&](int stage) {
        return configurationDistance(stages.mean(reference, stage), stages.mean(compared, stage),
                                     dimensionCount);
    };
    double distance = 0.0;
    if (endpointsOnly) {
        distance = (distanceAt(0) + distanceAt(K - 1)) / 2;
    } else {
        double sum = 0.0;
        for (int s = 0; s < K; ++s) {
            sum += distanceAt(s);
        }
        distance = sum / K;
    }
    analysis.pair(reference, compared).asIsDistance = distance;
}

void compareAllPairsAsIs(TimingAnalysis& analysis, const StageModel& stages, int dimensionCount,
                         bool endpointsOnly) {
    const int S = stages.speciesCount;
    // The distance between two configurations is the same to the bit in both orders (each
    // difference only changes sign), so each unordered pair is measured once. Reference i
    // writes records [i][j] and [j][i] for j > i only.
    runTasksInParallel(S, analysis.threadCount, [&](int i) {
        for (int j = i + 1; j < S; ++j) {
            compareAsIs(analysis, stages, dimensionCount, i, j, endpointsOnly);
            analysis.pair(j, i).asIsDistance = analysis.pair(i, j).asIsDistance;
        }
    });
}

double meanStageStep(const StageModel& stages, int dimensionCount, int species, bool endpointsOnly) {
    const int K = stages.stageCount;
    auto stepInto = [&](int stage) {
        return configurationDistance(stages.mean(species, stage), stages.mean(species, stage - 1),
                                     dimensionCount);
    };
    if (endpointsOnly) {
        return (stepInto(1) + stepInto(K - 1)) * 0.5;
    }
    double sum = 0.0;
    for (int s = 1; s < K; ++s) {
        sum += stepInto(s);
    }
    return sum / (K - 1);
}

double computeStepPenalty(const StageModel& stages, int dimensionCount, int penaltyFactor,
                          bool endpointsOnly) {
    const int S = stages.speciesCount;
    const int K = stages.stageCount;
    double sum = 0.0;
    for (int i = 0; i < S; ++i) {
        sum += meanStageStep(stages, dimensionCount, i, endpointsOnly);
    }
    const double meanStep = sum / S;
    const double basePenalty = meanStep / (3 * K);
    return penaltyFactor * basePenalty;
}

void requireFiniteStepPenalty(double stepPenalty) {
    if (!std::isfinite(stepPenalty)) {
        throw RunError("\nError! The step penalty is not a finite number: the coordinates are too large "
                       "for the distances between stage shapes");
    }
}

void requireFiniteComparisons(const TimingAnalysis& analysis, const Dataset& data) {
    const int S = analysis.speciesCount;
    for (int i = 0; i < S; ++i) {
        for (int j = 0; j < S; ++j) {
            if (j != i && !pairIsFinite(analysis, i, j)) {
                throw RunError(formatText("\nError! The distance between the ontogenies of %s and %s is not "
                                          "a finite number: the coordinates are too large",
                                          data.species[static_cast<std::size_t>(i)].name.c_str(),
                                          data.species[static_cast<std::size_t>(j)].name.c_str()));
            }
        }
    }
}

void printStepPenalty(std::ostream& out, double stepPenalty, int penaltyFactor) {
    if (penaltyFactor != kOriginalFrame) {
        printText(out, "\nPenalty:%f", stepPenalty);
    }
}

} // namespace vorlan
