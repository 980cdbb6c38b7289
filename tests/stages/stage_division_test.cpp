/*
 * Checks how ages become stages: the extremes of each species are found first, equal-width bounds
 * are cut between them, and each specimen then gets the stage its age falls in. Most tests build a
 * small dataset in memory and pass it through divide, which makes the calls in the order they
 * depend on one another. The expected stages fix the treatment of ages on a bound, of the oldest
 * specimens, of species with one shared age and of stages left empty.
 */
#include "stages/age_ranges.h"
#include "stages/stage_division.h"

#include "stages_test_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vorlan {
namespace {

using testing::addSpecimen;
using testing::emptyDataset;

// Record i holds ages[i], so positions in the expected vectors are record numbers.
Dataset oneSpecies(const std::vector<double>& ages) {
    Dataset data = emptyDataset(1, 2);
    for (const double age : ages) {
        addSpecimen(data, "Bufo", age, {{age, 0.0, 0.0}});
    }
    return data;
}

std::vector<int> stagesOf(const Dataset& data) {
    std::vector<int> stages;
    for (const Specimen& specimen : data.specimens) {
        stages.push_back(specimen.stage);
    }
    return stages;
}

// Bounds and relative ages both need the extremes from computeAgeRanges, and assignStages needs
// the bounds. The stages are written into data; the bounds and observed flags are in the returned
// model.
StageModel divide(Dataset& data, int stageCount) {
    computeAgeRanges(data);
    computeRelativeAges(data);
    StageModel model;
    computeStageBounds(model, data, stageCount);
    assignStages(model, data);
    return model;
}

TEST(AgeRanges, RecordTheFirstSpecimenHoldingEachExtreme) {
    struct Case {
        std::vector<double> ages;
        int youngest;
        int oldest;
    };
    // Ties go to the earlier record: in the first case age 2 is at 1 and 3, and age 9 at 2 and 4,
    // which gives 1 and 2.
    const std::vector<Case> cases = {
        {{4.0, 2.0, 9.0, 2.0, 9.0}, 1, 2},
        {{7.0}, 0, 0},
        {{3.0, 3.0, 3.0}, 0, 0},
        // Ages beyond any fixed start value still become extremes.
        {{1e12, 5e11, 2e12}, 1, 2},
        {{-5e9, -2e9, -7e9}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ages));
        Dataset data = oneSpecies(c.ages);
        // Spoils the species index on purpose; computeAgeRanges has to set it back to 0.
        data.specimens[0].speciesIndex = -1;
        computeAgeRanges(data);
        const Species& species = data.species[0];
        EXPECT_EQ(species.minAgeSpecimen, c.youngest);
        EXPECT_EQ(species.maxAgeSpecimen, c.oldest);
        EXPECT_EQ(species.minAge, c.ages[static_cast<std::size_t>(c.youngest)]);
        EXPECT_EQ(species.maxAge, c.ages[static_cast<std::size_t>(c.oldest)]);
        EXPECT_EQ(data.specimens[0].speciesIndex, 0);
    }
}

TEST(AgeRanges, RelativeAgesRunFromZeroToOneWithinEachSpecies) {
    Dataset data = emptyDataset(1, 2);
    addSpecimen(data, "A", 10.0, {Landmark{}});
    addSpecimen(data, "B", 100.0, {Landmark{}});
    addSpecimen(data, "A", 20.0, {Landmark{}});
    addSpecimen(data, "A", 12.5, {Landmark{}});
    addSpecimen(data, "B", 300.0, {Landmark{}});
    computeAgeRanges(data);
    computeRelativeAges(data);
    // The species are interleaved, so each age must be scaled by its own species' range: 12.5 in A
    // gives (12.5 - 10) / (20 - 10) = 0.25.
    const std::vector<double> expected = {0.0, 0.0, 1.0, 0.25, 1.0};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(data.specimens[i].relativeAge, expected[i]) << "specimen " << i;
    }
}

TEST(StageDivision, BoundsAndStagesOfAgesZeroFiveAndTen) {
    Dataset data = oneSpecies({0.0, 5.0, 10.0});
    const StageModel model = divide(data, 8);
    for (int k = 0; k <= 8; ++k) {
        // Each stage is 10 / 8 = 1.25 wide. These multiples are exact in binary, so plain equality
        // works.
        EXPECT_EQ(model.bound(0, k), 1.25 * k) << "bound " << k;
    }
    // 5 lies on the bound between stages 3 and 4 and belongs to the younger one.
    EXPECT_EQ(stagesOf(data), (std::vector<int>{0, 3, 7}));
}

TEST(StageDivision, InnerBoundsBelongToTheYoungerStage) {
    struct Case {
        double age;
        int stage;
    };
    // Stage k runs from above bound k up to and including bound k + 1, and stage 0 also takes its
    // lower bound. So 3.75, which is bound 3, belongs to stage 2, while 1.2500001 is already in
    // stage 1.
    const std::vector<Case> cases = {
        {0.0, 0}, {1.25, 0}, {1.2500001, 1}, {2.5, 1}, {3.75, 2}, {8.75, 6}, {9.99, 7}, {10.0, 7},
    };
    Dataset data = oneSpecies({0.0, 10.0});
    const StageModel model = divide(data, 8);
    for (const Case& c : cases) {
        EXPECT_EQ(stageOfAge(model, 0, c.age), c.stage) << "age " << c.age;
    }
    // Ages outside the species' range get -1 and are not moved to the nearest stage.
    EXPECT_EQ(stageOfAge(model, 0, -0.1), -1);
    EXPECT_EQ(stageOfAge(model, 0, 10.1), -1);
}

TEST(StageDivision, EveryOldestSpecimenReachesTheLastStage) {
    Dataset data = oneSpecies({0.0, 10.0, 4.0, 10.0});
    const StageModel model = divide(data, 8);
    EXPECT_EQ(data.species[0].maxAgeSpecimen, 1);
    // Records 1 and 3 share the oldest age. Though just record 1 is noted as the maximum, both
    // must reach stage 7.
    EXPECT_EQ(stagesOf(data), (std::vector<int>{0, 7, 3, 7}));
    EXPECT_EQ(model.bound(0, 8), 10.0);
}

TEST(StageDivision, ReportsTheFirstEmptyStage) {
    struct Case {
        std::vector<double> ages;
        std::vector<int> stages;
        int firstEmpty; // -1: every stage holds a specimen
    };
    // In the first case the bounds are 1.25 apart: 1.25 stays in stage 0, 2.5 in stage 1 and 5 in
    // stage 3, so stage 2 is the first one empty. In the second they are 1 apart and each age has
    // a stage to itself.
    const std::vector<Case> cases = {
        {{0.0, 1.25, 2.5, 5.0, 10.0}, {0, 0, 1, 3, 7}, 2},
        {{0.0, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 8.0}, {0, 1, 2, 3, 4, 5, 6, 7}, -1},
        // One age shared by all: the oldest goes to the last stage, the others to the first.
        {{3.0, 3.0, 3.0}, {7, 0, 0}, 1},
        // A single specimen is its species' oldest: the first stage stays empty.
        {{3.0}, {7}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ages));
        Dataset data = oneSpecies(c.ages);
        computeAgeRanges(data);
        StageModel model;
        computeStageBounds(model, data, 8);
        // assignStages returns true exactly when no stage is empty, in agreement with
        // findEmptyStage.
        EXPECT_EQ(assignStages(model, data), c.firstEmpty < 0);
        EXPECT_EQ(stagesOf(data), c.stages);
        const std::optional<EmptyStage> empty = findEmptyStage(model);
        EXPECT_EQ(empty ? empty->stage : -1, c.firstEmpty);
    }
}

TEST(StageDivision, SharedAgeGivesUndefinedRelativeAges) {
    Dataset data = oneSpecies({3.0, 3.0});
    divide(data, 8);
    // With a range of zero the relative age is 0 / 0, a NaN, which equals nothing, itself
    // included; hence isnan.
    EXPECT_TRUE(std::isnan(data.specimens[1].relativeAge));
}

TEST(StageDivision, ObservedFlagsFollowEachSpecies) {
    Dataset data = emptyDataset(1, 2);
    for (const double age : {0.0, 1.0, 2.0, 3.0}) {
        addSpecimen(data, "A", age, {Landmark{}});
    }
    addSpecimen(data, "B", 0.0, {Landmark{}});
    addSpecimen(data, "B", 4.0, {Landmark{}});
    const StageModel model = divide(data, 4);
    // The first four flags are A's and the next four B's. B's ages 0 and 4 fill stages 0 and 3, so
    // the first zero, entry 5 = 1 * 4 + 1, is species 1, stage 1.
    const std::vector<unsigned char> expected = {1, 1, 1, 1, 1, 0, 0, 1};
    EXPECT_EQ(model.observed, expected);
    const std::optional<EmptyStage> empty = findEmptyStage(model);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->species, 1);
    EXPECT_EQ(empty->stage, 1);
}

} // namespace
} // namespace vorlan
