#include "timing/pair_comparison.h"

#include "core/errors.h"
#include "core/parallel_tasks.h"
#include "core/table_index.h"
#include "core/text_format.h"
#include "data/settings.h"
#include "stages/configuration_distance.h"
#include "timing/variant_distances.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorlan {

namespace {

bool pairIsFinite(const TimingAnalysis& analysis, int reference, int compared) {
    const std::size_t S = static_cast<std::size_t>(analysis.speciesCount);
    const bool costsFinite =
        analysis.finiteCosts[static_cast<std::size_t>(reference) * S + static_cast<std::size_t>(compared)] !=
        0;
    // Without records, the pricing has already taken the as-is distance into the flag.
    return costsFinite &&
           (!analysis.keepsPairRecords || std::isfinite(analysis.pair(reference, compared).asIsDistance));
}

} // namespace

void compareAllPairsAsIs(TimingAnalysis& analysis, const StageModel& stages, int dimensionCount,
                         bool endpointsOnly) {
    const int S = stages.speciesCount;
    const int K = stages.stageCount;
    const int L = stages.means.landmarkCount();
    // The distance between two configurations is the same to the bit in both orders (each
    // difference only changes sign), so each unordered pair is measured once: reference i writes
    // records [i][j] and [j][i] for j > i only, measuring all of them at once, stage by stage over
    // rows of the stage means laid out for that, with the sums of a pair measured alone, in
    // the same order.
    const ReferenceRows rows = arrangeReferenceRows(stages.means, S, K, dimensionCount);
    runTasksInParallel(S, analysis.threadCount, [&](int i) {
        const int count = S - i - 1;
        std::vector<double> shape(at(L) * at(dimensionCount));
        // The distances of stage s of reference i to stage s of every later species.
        auto measureStage = [&](int s, std::vector<double>& distance) {
            double* out = shape.data();
            for (const Landmark& point : stages.mean(i, s)) {
                *out++ = point.x;
                *out++ = point.y;
                if (dimensionCount == 3) {
                    *out++ = point.z;
                }
            }
            stageDistances(rows, s, shape.data(), i + 1, count, distance);
        };
        auto keep = [&](int j, double measured) {
            setAsIsDistance(analysis, i, i + 1 + j, measured);
            setAsIsDistance(analysis, i + 1 + j, i, measured);
        };
        std::vector<double> distance;
        if (endpointsOnly) {
            std::vector<double> first;
            measureStage(0, first);
            measureStage(K - 1, distance);
            for (int j = 0; j < count; ++j) {
                keep(j, (first[at(j)] + distance[at(j)]) / 2);
            }
            return;
        }
        std::vector<double> sum(at(count), 0.0);
        for (int s = 0; s < K; ++s) {
            measureStage(s, distance);
            for (int j = 0; j < count; ++j) {
                sum[at(j)] += distance[at(j)];
            }
        }
        for (int j = 0; j < count; ++j) {
            keep(j, sum[at(j)] / K);
        }
    });
}

double meanStageStep(const StageModel& stages, int dimensionCount, int species, bool endpointsOnly) {
    const int K = stages.stageCount;
    // Reads the stage before it too, so stage must be at least 1.
    auto stepInto = [&](int stage) {
        return configurationDistance(stages.mean(species, stage), stages.mean(species, stage - 1),
                                     dimensionCount);
    };
    // With K = 2 the first and the last step are the same one, and the mean is that step.
    if (endpointsOnly) {
        return (stepInto(1) + stepInto(K - 1)) * 0.5;
    }
    double sum = 0.0;
    for (int s = 1; s < K; ++s) {
        sum += stepInto(s);
    }
    // K stages have K - 1 steps, so at least two stages are needed.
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
    // A mean step of 6 with K = 10 gives 6 / 30 = 0.2, and a factor of 2 makes the penalty 0.4. An
    // infinite mean step stays non-finite even with factor 0, since 0 times inf is nan.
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
            // Both orders are tested because finiteCosts has an entry for each; the diagonal is
            // skipped, as compareAllPairsAsIs leaves it unwritten.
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
