#include "results/disparity_table.h"

#include "core/error_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan {
namespace {

// One landmark in two dimensions; `shapes[s][k]` is species s at stage k, nothing for missing.
using StagePoints = std::vector<std::vector<std::optional<Landmark>>>;

ConfigurationTable speciesStagesOf(const StagePoints& shapes) {
    const int speciesCount = static_cast<int>(shapes.size());
    const int stageCount = static_cast<int>(shapes.front().size());
    ConfigurationTable table(speciesCount * stageCount, 1);
    for (int s = 0; s < speciesCount; ++s) {
        for (int k = 0; k < stageCount; ++k) {
            const std::optional<Landmark>& point =
                shapes[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)];
            if (point) {
                table[s * stageCount + k][0] = *point;
            } else {
                markMissing(table[s * stageCount + k]);
            }
        }
    }
    return table;
}

std::string disparityTable(const StagePoints& shapes, DisparityMode mode) {
    const ConfigurationTable table = speciesStagesOf(shapes);
    const std::vector<StageDisparity> stages = measureDisparity(
        table, static_cast<int>(shapes.size()), static_cast<int>(shapes.front().size()), 2, mode);
    std::ostringstream out;
    writeDisparityTable(out, stages);
    return out.str();
}

constexpr std::nullopt_t none = std::nullopt;

TEST(DisparityTable, ConsensusAveragesTheSpeciesWithAShape) {
    const ConfigurationTable table = speciesStagesOf({
        {Landmark{0, 0, 0}, none},
        {Landmark{2, 4, 0}, none},
        {none, none},
    });
    const ConfigurationTable consensus = stageConsensus(table, 3, 2);
    EXPECT_EQ(consensus[0][0].x, 1.0);
    EXPECT_EQ(consensus[0][0].y, 2.0);
    EXPECT_TRUE(isMissing(consensus[1]));
}

// Stage 0: three species on a line 3 apart (consensus in the middle: variance (9 + 0 + 9) / 2;
// pairs (3 + 6 + 3) / 3); stage 1: no species; stage 2: two species 5 apart (variance
// (6.25 + 6.25) / 1, one pair); stage 3: one. The variance's scale runs from stage 0 to 2; the pairs
// have more than one term at stage 0 only, a scale of length 0 whose one stage sits at 0.
TEST(DisparityTable, WritesEveryStageInTheFormOfItsCount) {
    const StagePoints shapes = {
        {Landmark{0, 0, 0}, none, Landmark{0, 0, 0}, Landmark{1, 1, 0}},
        {Landmark{3, 0, 0}, none, Landmark{3, 4, 0}, none},
        {Landmark{6, 0, 0}, none, none, none},
    };
    EXPECT_EQ(disparityTable(shapes, DisparityMode::Variance), "Aligned_stg,Disparity,Pairs,Relative\n"
                                                               "0, 9.000000,3, 0.000000\n"
                                                               "1, --------,0, -----\n"
                                                               "2, 12.500000,2, 1.000000\n"
                                                               "3, --------,1, -----\n");
    EXPECT_EQ(disparityTable(shapes, DisparityMode::Pair), "Aligned_stg,Disparity,Pairs,Relative\n"
                                                           "0, 4.000000,3, 0.000000\n"
                                                           "1, --------,0, -----\n"
                                                           "2, 5.000000,1, -----\n"
                                                           "3, --------,0, -----\n");
}

// Stages 2 to 6 hold three species, the others one at most: the scale runs from 2 to 6.
TEST(DisparityTable, RelativePositionsRunFromZeroToOneOverTheStagesWithData) {
    StagePoints shapes(3, std::vector<std::optional<Landmark>>(9, none));
    for (int k = 2; k <= 6; ++k) {
        for (int s = 0; s < 3; ++s) {
            shapes[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)] = Landmark{1.0 * s, 1.0 * k, 0};
        }
    }
    shapes[0][0] = Landmark{0, 0, 0};
    shapes[1][8] = Landmark{0, 0, 0};
    for (const DisparityMode mode : {DisparityMode::Variance, DisparityMode::Pair}) {
        const ConfigurationTable table = speciesStagesOf(shapes);
        const std::vector<StageDisparity> stages = measureDisparity(table, 3, 9, 2, mode);
        const double expected[] = {0.0, 0.25, 0.5, 0.75, 1.0};
        for (int k = 2; k <= 6; ++k) {
            EXPECT_EQ(stages[static_cast<std::size_t>(k)].relativePosition, expected[k - 2]) << k;
        }
    }
    const std::string table = disparityTable(shapes, DisparityMode::Pair);
    EXPECT_NE(table.find("\n4, 1.333333,3, 0.500000\n5, 1.333333,3, 0.750000\n"), std::string::npos) << table;
    EXPECT_NE(table.find("\n8, --------,0, -----\n"), std::string::npos) << table;
}

TEST(DisparityTable, FiveSpeciesCountFiveTermsForTheVarianceAndTenPairs) {
    StagePoints shapes;
    for (int s = 0; s < 5; ++s) {
        shapes.push_back({Landmark{1.0 * s, 0, 0}});
    }
    const ConfigurationTable table = speciesStagesOf(shapes);
    EXPECT_EQ(measureDisparity(table, 5, 1, 2, DisparityMode::Variance)[0].pairCount, 5);
    EXPECT_EQ(measureDisparity(table, 5, 1, 2, DisparityMode::Pair)[0].pairCount, 10);
    // Distances to the consensus 2, 1, 0, 1, 2: (4 + 1 + 0 + 1 + 4) / 4; pair distances sum to 20.
    EXPECT_EQ(measureDisparity(table, 5, 1, 2, DisparityMode::Variance)[0].disparity, 2.5);
    EXPECT_EQ(measureDisparity(table, 5, 1, 2, DisparityMode::Pair)[0].disparity, 2.0);
}

// With no stage holding more than one term there is no scale, and no line shows a position.
TEST(DisparityTable, WithoutAScaleNoLineShowsAPosition) {
    EXPECT_EQ(disparityTable({{Landmark{0, 0, 0}, Landmark{0, 0, 0}}, {Landmark{0, 2, 0}, none}},
                             DisparityMode::Pair),
              "Aligned_stg,Disparity,Pairs,Relative\n"
              "0, 2.000000,1, -----\n"
              "1, --------,0, -----\n");
    EXPECT_EQ(disparityTable({{Landmark{0, 0, 0}, none}, {none, Landmark{0, 2, 0}}}, DisparityMode::Variance),
              "Aligned_stg,Disparity,Pairs,Relative\n"
              "0, --------,1, -----\n"
              "1, --------,1, -----\n");
}

// Shapes near the largest doubles: the squares of their distances (var) or the sum of them (pair)
// overflow, and the stage is named instead of a table holding inf.
TEST(DisparityTable, RefusesADisparityThatIsNotAFiniteNumber) {
    const struct {
        DisparityMode mode;
        double far;
    } cases[] = {{DisparityMode::Variance, 1.2e154}, {DisparityMode::Pair, 1e308}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.far);
        const ConfigurationTable table = speciesStagesOf({{Landmark{0, 0, 0}, Landmark{-c.far, 0, 0}},
                                                          {Landmark{1, 0, 0}, Landmark{c.far, 0, 0}},
                                                          {Landmark{2, 0, 0}, Landmark{c.far, 0, 0}}});
        EXPECT_EQ(testing::errorText([&] { measureDisparity(table, 3, 2, 2, c.mode); }),
                  "\nError! The disparity at aligned stage 1 is not a finite number: the coordinates are too "
                  "large for the distances between shapes");
    }
}

} // namespace
} // namespace vorlan
