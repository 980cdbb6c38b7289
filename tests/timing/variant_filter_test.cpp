#include "timing/variant_filter.h"

#include "core/table_index.h"
#include "data/configuration.h"
#include "stages/stage_model.h"
#include "timing/timing_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace vorlan {
namespace {

constexpr int K = kAnalysisStageCount;
constexpr int L = 5;
constexpr int S = 21; // two chunks of eight and a short one; a block of sixteen and a short one

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Coordinates of one scale: `exponents` wide around 2^`exponent`, on a coarse grid for some of
// them (exact floats, equal coordinates), some negative.
struct Scale {
    const char* name;
    int exponent;
    int exponents;
};

struct Cells {
    ReferenceRows rows;
    std::vector<std::vector<double>> compared; // per compared species, categories first .. last
};

Cells makeCells(const Scale& scale, int dimensions, int first, int last, unsigned seed) {
    std::mt19937_64 random(seed);
    auto coordinate = [&] {
        const double size =
            std::ldexp(1.0, scale.exponent + static_cast<int>(random() % (scale.exponents + 1)));
        const double grid = static_cast<double>(random() % 9) * 0.25 - 1.0;
        const double fine = static_cast<double>(random() % 2000001) / 1e6 - 1.0;
        return (random() % 4 == 0 ? grid : fine) * size;
    };
    ConfigurationTable means(S * K, L);
    for (int i = 0; i < S * K; ++i) {
        for (Landmark& point : means[i]) {
            point = {coordinate(), coordinate(), dimensions == 3 ? coordinate() : 0.0};
        }
        if (random() % 7 == 0) {
            markMissing(means[i]);
        }
    }
    Cells cells;
    cells.rows = arrangeReferenceRows(means, S, K, dimensions);
    const std::size_t width = at(L) * at(dimensions);
    for (int j = 0; j < 3; ++j) {
        std::vector<double> species(at(last - first + 1) * width);
        for (double& value : species) {
            value = coordinate();
        }
        if (j == 1 && last > first) {
            species[width] = kMissingConfiguration; // its second category's mean is missing
        }
        cells.compared.push_back(species);
    }
    return cells;
}

// Means of every scale, from coordinates whose squares fall below the normal floats (and below the
// normal doubles) to coordinates of 10^14, some stage means missing and a compared mean missing:
// the double distance of every cell lies in the interval its float distance gives, and the cells
// that compare nothing are known as such in floats. exactDistances, with its lanes sharing the
// means, sharing the reference or neither, and chunks cut short, gives distancesFromMeans' bits.
TEST(VariantFilter, FloatIntervalsHoldTheExactDistanceAndExactCellsItsBits) {
    const Scale scales[] = {{"unit", -1, 1},
                            {"below normal floats", -140, 8},
                            {"below normal doubles", -1060, 4},
                            {"large", 40, 6},
                            {"every scale", -60, 100}};
    const struct { int first, last; } ranges[] = {{0, K - 1}, {2, 5}, {3, 3}};
    int measured = 0;
    int unmeasured = 0;
    for (const Scale& scale : scales) {
        for (const int dimensions : {2, 3}) {
            for (const auto& range : ranges) {
                for (const bool endpointsOnly : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << scale.name << " D " << dimensions << " categories " << range.first << ".."
                                 << range.last << " endpoints " << endpointsOnly);
                    const Cells cells = makeCells(scale, dimensions, range.first, range.last, 7);
                    const FloatReferenceRows floats = floatReferenceRows(cells.rows);
                    const std::vector<double> slices = referenceSlices(cells.rows);
                    const FloatDistanceBound bound = floatDistanceBound(L, K, dimensions);
                    const CategoryBounds categories{range.first, range.last, std::vector<double>(K + 1, 0.0)};
                    ComparedSpecies work;
                    std::vector<std::vector<double>> exact;
                    for (const std::vector<double>& species : cells.compared) {
                        std::vector<double> distances;
                        distancesFromMeans(categories, species.data(), cells.rows, work, endpointsOnly, 0, S,
                                           distances);
                        std::vector<float> rounded(S);
                        floatDistances(floats, L, dimensions, range.first, range.last, species.data(),
                                       endpointsOnly, 0, S, rounded.data());
                        const RoundingReach reach = roundingReach(species.data(), species.size());
                        ASSERT_TRUE(reach.ordinary);
                        for (int r = 0; r < S; ++r) {
                            ASSERT_TRUE(floats.reach[at(r)].ordinary);
                            if (distances[at(r)] == kInvalidVariant) {
                                EXPECT_EQ(rounded[at(r)], kUnmeasuredDistance) << r;
                                ++unmeasured;
                                continue;
                            }
                            ++measured;
                            const DistanceInterval interval = distanceInterval(
                                rounded[at(r)],
                                std::max(reach.largestRounded, floats.reach[at(r)].largestRounded), bound);
                            EXPECT_LE(interval.low, distances[at(r)]) << r;
                            EXPECT_GE(interval.high, distances[at(r)]) << r;
                        }
                        exact.push_back(distances);
                    }
                    // Shared means (every reference against one species), a shared reference (three
                    // species against one reference) and neither (pairs mixed).
                    std::vector<ExactCell> lanes;
                    std::vector<double> out(3 * S + 3 + 2 * S, -1.0);
                    std::vector<std::pair<int, int>> measuredPair; // (species, reference) of each cell
                    for (int r = 0; r < S; ++r) {
                        lanes.push_back({r, cells.compared[0].data(), &out[at(r)]});
                        measuredPair.push_back({0, r});
                    }
                    exactDistances(cells.rows, slices, range.first, range.last, endpointsOnly, lanes.data(),
                                   lanes.size());
                    lanes.clear();
                    for (int j = 0; j < 3; ++j) {
                        lanes.push_back({S - 1, cells.compared[at(j)].data(), &out[at(S + j)]});
                        measuredPair.push_back({j, S - 1});
                    }
                    exactDistances(cells.rows, slices, range.first, range.last, endpointsOnly, lanes.data(),
                                   lanes.size());
                    lanes.clear();
                    for (int i = 0; i < 2 * S; ++i) {
                        const int j = i % 3;
                        const int r = (i * 5) % S;
                        lanes.push_back({r, cells.compared[at(j)].data(), &out[at(S + 3 + i)]});
                        measuredPair.push_back({j, r});
                    }
                    exactDistances(cells.rows, slices, range.first, range.last, endpointsOnly, lanes.data(),
                                   lanes.size());
                    for (std::size_t i = 0; i < measuredPair.size(); ++i) {
                        const auto [j, r] = measuredPair[i];
                        EXPECT_TRUE(sameBits(out[i], exact[at(j)][at(r)]))
                            << "species " << j << " reference " << r << ": " << out[i] << " "
                            << exact[at(j)][at(r)];
                    }
                }
            }
        }
    }
    EXPECT_GT(measured, 0);
    EXPECT_GT(unmeasured, 0);
}

} // namespace
} // namespace vorlan
