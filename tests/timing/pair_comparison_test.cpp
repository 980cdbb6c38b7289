#include "timing/pair_comparison.h"

#include "data/settings.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(analysis.pair(0, 1).asIsDistance, 36.0 / 8);
    EXPECT_EQ(analysis.pair(1, 0).asIsDistance, 36.0 / 8);
    EXPECT_EQ(analysis.pair(0, 0).asIsDistance, 0.0);
    compareAllPairsAsIs(analysis, stages, 2, true);
    EXPECT_EQ(analysis.pair(0, 1).asIsDistance, 2.5);
    EXPECT_EQ(analysis.pair(1, 0).asIsDistance, 2.5);

    const StageModel same = twoSpecies(kJumpy, kJumpy);
    compareAllPairsAsIs(analysis, same, 2, false);
    EXPECT_EQ(analysis.pair(0, 1).asIsDistance, 0.0);
    EXPECT_EQ(analysis.pair(1, 0).asIsDistance, 0.0);
}

TEST(StepPenalty, IsTheFactorTimesTheMeanStepOverThreeK) {
    const StageModel stages = twoSpecies(kSteady, kJumpy);
    EXPECT_EQ(meanStageStep(stages, 2, 1, false), 12.0 / 7);
    EXPECT_EQ(meanStageStep(stages, 2, 1, true), 1.0);
    const double base = (1.0 + 12.0 / 7) / 2 / 24;
    EXPECT_EQ(computeStepPenalty(stages, 2, 0, false), 0.0);
    EXPECT_EQ(computeStepPenalty(stages, 2, 1, false), base);
    EXPECT_EQ(computeStepPenalty(stages, 2, 3, false), 3 * base);
    EXPECT_EQ(computeStepPenalty(stages, 2, kOriginalFrame, false), kOriginalFrame * base);
    EXPECT_EQ(computeStepPenalty(stages, 2, 1, true), (1.0 + 1.0) / 2 / 24);
}

TEST(StepPenalty, LineIsPrintedExceptInTheOriginalFrame) {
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
