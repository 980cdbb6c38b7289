#include "timing/cost_repair.h"

#include "timing_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace vorlan {
namespace {

using testing::makeCostMatrix;
using testing::makeTree;

std::vector<double> chosenCosts(const TimingAnalysis& analysis) {
    return analysis.chosenCosts;
}

TEST(TriangleRepair, LowersEveryCostAboveATwoStepRoute) {
    const struct {
        const char* name;
        int speciesCount;
        std::vector<double> before;
        std::vector<double> after;
    } cases[] = {
        {"already metric", 3, {0, 1, 2, 1, 0, 1, 2, 1, 0}, {0, 1, 2, 1, 0, 1, 2, 1, 0}},
        {"one long side", 3, {0, 1, 5, 1, 0, 1, 5, 1, 0}, {0, 1, 2, 1, 0, 1, 2, 1, 0}},
        // Only the records with the lower index first are read; a fix writes both orders.
        {"upper records read", 3, {0, 1, 5, 100, 0, 1, 7, 1, 0}, {0, 1, 2, 100, 0, 1, 2, 1, 0}},
        {"chain of four",
         4,
         {0, 1, 10, 10, 1, 0, 1, 10, 10, 1, 0, 1, 10, 10, 1, 0},
         {0, 1, 2, 3, 1, 0, 1, 2, 2, 1, 0, 1, 3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        for (const int threads : {1, 3}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << threads << " threads");
            TimingAnalysis analysis = makeCostMatrix(c.speciesCount, c.before);
            analysis.threadCount = threads;
            repairTriangles(analysis);
            EXPECT_EQ(chosenCosts(analysis), c.after);
            EXPECT_FALSE(hasTriangleViolation(analysis));
        }
    }
}

TEST(TriangleRepair, DetectsEachOfTheThreeViolations) {
    // a = c(0,1), b = c(1,2), e = c(0,2).
    const struct { double a, b, e; } violating[] = {{1, 1, 3}, {3, 1, 1}, {1, 3, 1}};
    for (const auto& v : violating) {
        TimingAnalysis analysis = makeCostMatrix(3, {0, v.a, v.e, v.a, 0, v.b, v.e, v.b, 0});
        EXPECT_TRUE(hasTriangleViolation(analysis));
        EXPECT_TRUE(repairPass(analysis));
        EXPECT_FALSE(repairPass(analysis));
    }
}

// The pass as written: every triple in order, each reading its three costs once.
bool plainRepairPass(int S, std::vector<double>& c) {
    const auto at = [&](int x, int y) -> double& { return c[static_cast<std::size_t>(x * S + y)]; };
    const auto set = [&](int x, int y, double v) { at(x, y) = at(y, x) = v; };
    bool changed = false;
    for (int j = 0; j < S; ++j) {
        for (int k = j + 1; k < S; ++k) {
            for (int l = k + 1; l < S; ++l) {
                const double a = at(j, k), b = at(k, l), e = at(j, l);
                if (a + b < e) {
                    set(j, l, a + b);
                    changed = true;
                }
                if (e + a < b) {
                    set(k, l, a + e);
                    changed = true;
                }
                if (e + b < a) {
                    set(j, k, e + b);
                    changed = true;
                }
            }
        }
    }
    return changed;
}

// Symmetric costs far from metric (a fix changes the triangles after it), in quarters (so that
// sums tie) or not (so that sums round, and the costs a repair leaves depend on the order of its
// fixes), with costs that are not numbers and infinities.
std::vector<double> roughCosts(int S, bool quarters = true) {
    std::mt19937 random(static_cast<unsigned>(S));
    std::uniform_real_distribution<double> cost(0.0, 10.0);
    std::vector<double> costs(static_cast<std::size_t>(S * S), 0.0);
    for (int x = 0; x < S; ++x) {
        for (int y = x + 1; y < S; ++y) {
            const double v = (x * 7 + y) % 97 == 0 ? std::numeric_limits<double>::quiet_NaN()
                             : (x + y) % 89 == 0   ? std::numeric_limits<double>::infinity()
                             : quarters            ? std::round(cost(random) * 4.0) / 4.0
                                                   : cost(random);
            costs[static_cast<std::size_t>(x * S + y)] = costs[static_cast<std::size_t>(y * S + x)] = v;
        }
    }
    return costs;
}

// Rows longer than the stretches the pass tests at once, costs far from metric (a fix changes the
// triangles after it), sums that round and costs that are not numbers, on one thread and (from 256
// species, with the columns split) on two: every pass leaves what the plain pass leaves.
TEST(TriangleRepair, EachPassLeavesWhatAPassOverEveryTripleLeaves) {
    const struct {
        int speciesCount;
        bool quarters;
        int threads;
    } cases[] = {{3, true, 1},    {65, true, 1},   {150, true, 1},
                 {300, false, 1}, {300, false, 2}, {300, true, 2}};
    for (const auto& [S, quarters, threads] : cases) {
        SCOPED_TRACE(::testing::Message()
                     << S << " species, " << threads << " threads, quarters " << quarters);
        std::vector<double> costs = roughCosts(S, quarters);
        TimingAnalysis analysis = makeCostMatrix(S, costs);
        analysis.threadCount = threads;
        for (int pass = 0; pass < 4; ++pass) {
            const bool expected = plainRepairPass(S, costs);
            ASSERT_EQ(repairPass(analysis), expected) << "pass " << pass;
            ASSERT_EQ(std::memcmp(analysis.chosenCosts.data(), costs.data(), costs.size() * sizeof(double)),
                      0)
                << "pass " << pass;
        }
    }
}

// The first pass walks every row (from 256 species on several threads, its columns split between
// two), later ones (three or more here) only the rows that broke or hold a changed cost, and the
// checks after them read only those rows again: on one thread and on several, the repair leaves
// what plain passes leave, repeated until one changes nothing.
TEST(TriangleRepair, RepairLeavesWhatPlainPassesLeaveOnceNothingChanges) {
    const struct {
        int speciesCount;
        bool quarters;
        int leastPasses; // that the plain repair takes
    } cases[] = {{65, true, 3}, {150, true, 3}, {300, true, 2}, {300, false, 2}};
    for (const auto& [S, quarters, leastPasses] : cases) {
        for (const int threads : {1, 2, 3}) {
            SCOPED_TRACE(::testing::Message()
                         << S << " species, " << threads << " threads, quarters " << quarters);
            std::vector<double> costs = roughCosts(S, quarters);
            TimingAnalysis analysis = makeCostMatrix(S, costs);
            analysis.threadCount = threads;
            int passes = 0;
            while (plainRepairPass(S, costs)) {
                ++passes;
            }
            ASSERT_GE(passes, leastPasses);
            repairTriangles(analysis);
            EXPECT_EQ(std::memcmp(analysis.chosenCosts.data(), costs.data(), costs.size() * sizeof(double)),
                      0);
        }
    }
}

TEST(RootSide, PrefersATerminalThenTheSmallerSubtree) {
    const struct {
        const char* tree;
        int rootSide;
    } cases[] = {
        {"(0,1)", 0},
        {"((0,1),2)", 2},
        {"(((0,1),2),(3,4))", 8},     // 5 nodes against 3
        {"((0,1),((2,3),4))", 6},     // 3 nodes against 5
        {"(((0,1),2),((3,4),5))", 7}, // 5 against 5: the first child
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        EXPECT_EQ(chooseRootSide(makeTree(c.tree)), c.rootSide);
    }
    const Tree tree = makeTree("(((0,1),2),(3,4))");
    EXPECT_EQ(subtreeSize(tree, 5), 9);
    EXPECT_EQ(subtreeSize(tree, 6), 5);
    EXPECT_EQ(subtreeSize(tree, 3), 1);
}

} // namespace
} // namespace vorlan
