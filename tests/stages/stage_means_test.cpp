/*
 * Checks the distance between two configurations and the averaging of configurations into one mean
 * per species and stage. The mean tests set stages by hand, so they do not depend on ages or
 * bounds. Means are computed from the dataset into the model, can be saved there, overwritten by a
 * replicate and brought back.
 */
#include "stages/configuration_distance.h"
#include "stages/stage_means.h"

#include "stages_test_data.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlan {
namespace {

using testing::addSpecimen;
using testing::emptyDataset;

TEST(ConfigurationDistance, SumsEuclideanLandmarkDistances) {
    struct Case {
        const char* name;
        std::vector<Landmark> a;
        std::vector<Landmark> b;
        int dimensionCount;
        double distance;
    };
    const std::vector<Landmark> base = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {5, 5, 0}};
    // Distances are added landmark by landmark: two shifts of (3, 4) give 5 + 5 = 10, not the root
    // of the summed squares, about 7.07. In the last case (1, 2, 2) has length 3 because z counts.
    const std::vector<Case> cases = {
        {"identical", base, base, 2, 0.0},
        {"one landmark moved by (3, 4)", base, {{0, 0, 0}, {1, 1, 0}, {5, 4, 0}, {5, 5, 0}}, 2, 5.0},
        {"two landmarks moved by (3, 4)", base, {{0, 0, 0}, {1, 1, 0}, {5, 4, 0}, {8, 9, 0}}, 2, 10.0},
        {"z ignored in two dimensions", base, {{0, 0, 7}, {1, 1, -3}, {2, 0, 1}, {5, 5, 9}}, 2, 0.0},
        {"z counted in three dimensions", base, {{1, 2, 2}, {1, 1, 0}, {2, 0, 0}, {5, 5, 0}}, 3, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(configurationDistance(c.a, c.b, c.dimensionCount), c.distance);
        // Swapping the configurations must not change the distance.
        EXPECT_EQ(configurationDistance(c.b, c.a, c.dimensionCount), c.distance);
    }
    EXPECT_EQ(landmarkDistance({0, 0, 0}, {3, 4, 12}, 3), 13.0);
    EXPECT_EQ(landmarkDistance({0, 0, 0}, {3, 4, 12}, 2), 5.0);
}

// Species A: stage 0 holds two specimens, stage 1 one, stage 2 none; species B: one per stage.
Dataset stagedData() {
    Dataset data = emptyDataset(2, 3);
    addSpecimen(data, "A", 0.0, {{1, 2, 3}, {4, 5, 6}});
    addSpecimen(data, "A", 0.0, {{3, 4, 5}, {6, 7, 8}});
    addSpecimen(data, "A", 0.0, {{9, 9, 9}, {8, 8, 8}});
    addSpecimen(data, "B", 0.0, {{1, 1, 1}, {1, 1, 1}});
    addSpecimen(data, "B", 0.0, {{2, 2, 2}, {2, 2, 2}});
    addSpecimen(data, "B", 0.0, {{3, 3, 3}, {3, 3, 3}});
    addSpecimen(data, "A", 0.0, {{7, 7, 7}, {7, 7, 7}}); // without a stage
    // B's records get their stages in descending order, so an average that went by record order
    // instead of stage would be noticed.
    const std::vector<int> stages = {0, 0, 1, 2, 1, 0, -1};
    for (std::size_t i = 0; i < stages.size(); ++i) {
        data.specimens[i].stage = stages[i];
    }
    return data;
}

TEST(StageMeans, AverageTheConfigurationsOfEachStage) {
    const Dataset data = stagedData();
    StageModel model;
    // Both counts must be set before the means are computed, since they determine how many there
    // are: 2 * 3 = 6, the empty stage included.
    model.stageCount = 3;
    model.speciesCount = 2;
    computeStageMeans(model, data);
    ASSERT_EQ(model.means.size(), 6);

    const auto expectPoint = [](ConstConfiguration mean, int l, Landmark point) {
        EXPECT_EQ(mean[static_cast<std::size_t>(l)].x, point.x);
        EXPECT_EQ(mean[static_cast<std::size_t>(l)].y, point.y);
        EXPECT_EQ(mean[static_cast<std::size_t>(l)].z, point.z);
    };
    // Records 0 and 1 share this stage: (1 + 3) / 2 = 2, (2 + 4) / 2 = 3 and (3 + 5) / 2 = 4.
    expectPoint(model.mean(0, 0), 0, {2, 3, 4});
    expectPoint(model.mean(0, 0), 1, {5, 6, 7});
    expectPoint(model.mean(0, 1), 0, {9, 9, 9});
    expectPoint(model.mean(1, 0), 1, {3, 3, 3});
    expectPoint(model.mean(1, 2), 0, {1, 1, 1});
    // A stage without configurations carries the missing marker.
    EXPECT_TRUE(isMissing(model.mean(0, 2)));
    EXPECT_FALSE(isMissing(model.mean(1, 1)));
}

TEST(StageMeans, RestoreBringsBackTheSavedMeans) {
    Dataset data = stagedData();
    StageModel model;
    model.stageCount = 3;
    model.speciesCount = 2;
    computeStageMeans(model, data);
    saveStageMeans(model, 3);
    // A copy of the number, (6 + 8) / 2 = 7, which the later computation cannot change.
    const double saved = model.mean(0, 0)[1].z;

    // Stage 0 keeps just record 1, so the z checked below becomes 8, and the empty stage 2 gains a
    // mean. Restoring must undo both, the missing marker included.
    data.specimens[0].stage = 2; // a replicate overwrites the means
    computeStageMeans(model, data);
    ASSERT_NE(model.mean(0, 0)[1].z, saved);
    restoreStageMeans(model, 3);
    EXPECT_EQ(model.mean(0, 0)[1].z, saved);
    EXPECT_TRUE(isMissing(model.mean(0, 2)));
}

} // namespace
} // namespace vorlan
