/*
 * Checks the distance between two species compared stage by stage with no change applied, and the
 * step penalty derived from how far the shapes move between stages. Small hand-made models give
 * values that can be worked out on paper, while a random model is compared with a plain one-pair
 * calculation kept here. The pair table has to be prepared for the species and stage counts before
 * pairs are compared.
 */
#include "timing/pair_comparison.h"

#include "data/settings.h"
#include "stages/configuration_distance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>

namespace vorlan {
namespace {

constexpr int K = 8;

// Two species with one landmark whose x runs through the given stage means.
StageModel twoSpecies(const double (&first)[K], const double (&second)[K]) {
    StageModel stages;
    stages.stageCount = K;
    stages.speciesCount = 2;
    stages.means.resize(2 * K, 1);
    // One configuration is held per species and stage, 2 * K in all, each with a single landmark.
    for (int s = 0; s < K; ++s) {
        stages.mean(0, s)[0].x = first[s];
        stages.mean(1, s)[0].x = second[s];
    }
    return stages;
}

const double kSteady[K] = {0, 1, 2, 3, 4, 5, 6, 7};
const double kJumpy[K] = {0, 1, 10, 10, 10, 10, 11, 12};

TEST(CompareAsIs, AveragesAllStagesOrOnlyTheEndpoints) {
    const StageModel stages = twoSpecies(kSteady, kJumpy);
    TimingAnalysis analysis;
    preparePairTable(analysis, 2, K);
    compareAllPairsAsIs(analysis, stages, 2, false);
    // The stage distances are 0, 0, 8, 7, 6, 5, 5, 5, which sum to 36. With endpoints only, the
    // first and last give (0 + 5) / 2 = 2.5.
    EXPECT_EQ(analysis.pair(0, 1).asIsDistance, 36.0 / 8);
    EXPECT_EQ(analysis.pair(1, 0).asIsDistance, 36.0 / 8);
    EXPECT_EQ(analysis.pair(0, 0).asIsDistance, 0.0);
    compareAllPairsAsIs(analysis, stages, 2, true);
    EXPECT_EQ(analysis.pair(0, 1).asIsDistance, 2.5);
    EXPECT_EQ(analysis.pair(1, 0).asIsDistance, 2.5);

    // The table still holds 2.5 from the run above, so reading 0 shows that a new comparison
    // overwrites old results.
    const StageModel same = twoSpecies(kJumpy, kJumpy);
    compareAllPairsAsIs(analysis, same, 2, false);
    EXPECT_EQ(analysis.pair(0, 1).asIsDistance, 0.0);
    EXPECT_EQ(analysis.pair(1, 0).asIsDistance, 0.0);
}

// The as-is distance of one pair as it is defined: configuration distances stage by stage, summed in
// stage order, then averaged.
double plainAsIsDistance(const StageModel& stages, int dimensions, int reference, int compared,
                         bool endpointsOnly) {
    const auto distanceAt = [&](int stage) {
        return configurationDistance(stages.mean(reference, stage), stages.mean(compared, stage), dimensions);
    };
    if (endpointsOnly) {
        return (distanceAt(0) + distanceAt(K - 1)) / 2;
    }
    // Floating-point sums depend on the order of addition, so adding the stages in another order
    // could break the bitwise match below.
    double sum = 0.0;
    for (int s = 0; s < K; ++s) {
        sum += distanceAt(s);
    }
    return sum / K;
}

// Every pair measured at once per reference, on any number of threads, against each pair measured
// alone: the same distance to the bit, in both orders of every pair.
TEST(CompareAsIs, AllPairsAtOnceEqualEachPairAloneBitForBit) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
    for (const int dimensions : {2, 3}) {
        StageModel stages;
        stages.stageCount = K;
        stages.speciesCount = 37;
        stages.means.resize(stages.speciesCount * K, 5);
        for (int c = 0; c < stages.means.size(); ++c) {
            for (Landmark& point : stages.means[c]) {
                // x is a thousand times smaller than y, so terms of very different size meet in
                // the sums. In two dimensions z is set to 0.
                point = {coordinate(random) * 1e-3, coordinate(random),
                         dimensions == 3 ? coordinate(random) : 0.0};
            }
        }
        for (const bool endpointsOnly : {false, true}) {
            for (const int threads : {1, 3}) {
                // A fresh table for each combination keeps distances from an earlier thread count
                // from hiding a pair that was not written.
                TimingAnalysis all;
                preparePairTable(all, stages.speciesCount, K);
                all.threadCount = threads;
                compareAllPairsAsIs(all, stages, dimensions, endpointsOnly);
                for (int i = 0; i < stages.speciesCount; ++i) {
                    for (int j = 0; j < stages.speciesCount; ++j) {
                        const double a = all.pair(i, j).asIsDistance;
                        const double b =
                            i == j ? 0.0 : plainAsIsDistance(stages, dimensions, i, j, endpointsOnly);
                        // Comparing bytes also tells 0.0 from -0.0, which == treats as equal, so
                        // the diagonal must hold positive zero.
                        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0)
                            << dimensions << "D, endpoints " << endpointsOnly << ", pair " << i << "," << j;
                    }
                }
            }
        }
    }
}

TEST(StepPenalty, IsTheFactorTimesTheMeanStepOverThreeK) {
    const StageModel stages = twoSpecies(kSteady, kJumpy);
    // The jumpy steps are 1, 9, 0, 0, 0, 1, 1, so 12 over seven steps. With endpoints only, the
    // jump of 9 does not count and the mean is 1.
    EXPECT_EQ(meanStageStep(stages, 2, 1, false), 12.0 / 7);
    EXPECT_EQ(meanStageStep(stages, 2, 1, true), 1.0);
    // The two species' mean steps, 1 and 12/7, are averaged first, then divided by 3 * K = 24.
    const double base = (1.0 + 12.0 / 7) / 2 / 24;
    EXPECT_EQ(computeStepPenalty(stages, 2, 0, false), 0.0);
    EXPECT_EQ(computeStepPenalty(stages, 2, 1, false), base);
    EXPECT_EQ(computeStepPenalty(stages, 2, 3, false), 3 * base);
    // The penalty treats this factor like any other number; only the printing below singles it
    // out.
    EXPECT_EQ(computeStepPenalty(stages, 2, kOriginalFrame, false), kOriginalFrame * base);
    EXPECT_EQ(computeStepPenalty(stages, 2, 1, true), (1.0 + 1.0) / 2 / 24);
}

TEST(StepPenalty, LineIsPrintedExceptInTheOriginalFrame) {
    // A penalty of 0 is still printed. The line starts with a newline, ends without one and shows
    // six decimals.
    const struct {
        double penalty;
        int factor;
        const char* expected;
    } cases[] = {
        {0.0, 0, "\nPenalty:0.000000"}, {1.0 / 6, 1, "\nPenalty:0.166667"}, {5.0, kOriginalFrame, ""}};
    for (const auto& c : cases) {
        std::ostringstream out;
        printStepPenalty(out, c.penalty, c.factor);
        EXPECT_EQ(out.str(), c.expected);
    }
}

} // namespace
} // namespace vorlan
