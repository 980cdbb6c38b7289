#include "timing/pair_comparison.h"

#include "data/settings.h"
#include "data/text_format.h"
#include "stages/configuration_distance.h"

namespace vorlan {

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
    for (int i = 0; i < S; ++i) {
        for (int j = 0; j < S; ++j) {
            if (j != i) {
                compareAsIs(analysis, stages, dimensionCount, i, j, endpointsOnly);
            }
        }
    }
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

void printStepPenalty(std::ostream& out, double stepPenalty, int penaltyFactor) {
    if (penaltyFactor != kOriginalFrame) {
        printText(out, "\nPenalty:%f", stepPenalty);
    }
}

} // namespace vorlan
