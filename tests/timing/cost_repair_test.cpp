#include "timing/cost_repair.h"

#include "timing_test_support.h"

#include <gtest/gtest.h>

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
        SCOPED_TRACE(c.name);
        TimingAnalysis analysis = makeCostMatrix(c.speciesCount, c.before);
        repairTriangles(analysis);
        EXPECT_EQ(chosenCosts(analysis), c.after);
        EXPECT_FALSE(hasTriangleViolation(analysis));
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
