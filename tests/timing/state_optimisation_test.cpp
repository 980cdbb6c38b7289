#include "timing/branch_coding.h"
#include "timing/cost_repair.h"
#include "timing/state_optimisation.h"

#include "timing_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vorlan {
namespace {

using testing::makeCostMatrix;
using testing::makeTree;

void runPasses(TimingAnalysis& analysis, const Tree& tree) {
    analysis.rootSideNode = chooseRootSide(tree);
    prepareTreeTables(analysis, tree.nodeCount);
    analysis.timingTreeLength = optimiseStates(analysis, tree);
    markOptimalStates(analysis, tree);
    pickReconstruction(analysis, tree);
}

std::vector<int> markedStates(const TimingAnalysis& analysis, int node) {
    std::vector<int> states;
    for (int s = 0; s < analysis.speciesCount; ++s) {
        if (analysis.stateMarkAt(node, s) == 1) {
            states.push_back(s);
        }
    }
    return states;
}

TEST(Round5, RoundsHalfUpToFiveDecimals) {
    EXPECT_EQ(round5(0.123451), 0.12345);
    EXPECT_EQ(round5(0.123449), 0.12345);
    EXPECT_EQ(round5(0.123456), 0.12346);
    EXPECT_EQ(round5(2.0), 2.0);
}

TEST(StateOptimisation, TwoSpeciesRootTakesTheRootSide) {
    const Tree tree = makeTree("(0,1)");
    TimingAnalysis analysis = makeCostMatrix(2, {0, 2, 3, 0});
    runPasses(analysis, tree);
    EXPECT_EQ(analysis.timingTreeLength, 2.0);
    EXPECT_EQ(analysis.rootSideNode, 0);
    EXPECT_EQ(analysis.nodeState[2], 0);
    EXPECT_EQ(markedStates(analysis, 2), (std::vector<int>{0}));
}

TEST(StateOptimisation, CostsEqualToFiveDecimalsAreBothOptimalAtTheRoot) {
    const struct {
        double cost01, cost10;
        std::vector<int> optimal;
    } cases[] = {
        {0.123451, 0.123449, {0, 1}},
        {0.123456, 0.123449, {1}},
    };
    const Tree tree = makeTree("(0,1)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cost01);
        TimingAnalysis analysis = makeCostMatrix(2, {0, c.cost01, c.cost10, 0});
        runPasses(analysis, tree);
        EXPECT_EQ(analysis.timingTreeLength, 0.123449);
        EXPECT_EQ(markedStates(analysis, 2), c.optimal);
    }
}

TEST(StateOptimisation, KindCountAddsTheKindsOverAllOptimalParentStates) {
    // Every state is optimal at the root; under root state 2 the node (0,1) may take any state.
    const Tree tree = makeTree("((0,1),2)");
    TimingAnalysis analysis = makeCostMatrix(3, {0, 1, 1, 1, 0, 1, 1, 1, 0});
    analysis.chosenChange(2, 0).kind = ChangeKind::OffsetStretch;
    analysis.chosenChange(2, 1).kind = ChangeKind::OnsetStretch;
    runPasses(analysis, tree);
    EXPECT_EQ(analysis.timingTreeLength, 2.0);
    EXPECT_EQ(markedStates(analysis, 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(markedStates(analysis, 4), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(analysis.kindCount[4], (std::array<int, 6>{3, 0, 1, 1, 0, 3}));
    // Terminal 0 under the optimal states 0, 1 and 2 of its parent.
    EXPECT_EQ(analysis.kindCount[0], (std::array<int, 6>{2, 0, 1, 0, 0, 2}));
    EXPECT_EQ(analysis.kindCount[2], (std::array<int, 6>{3, 0, 0, 0, 0, 1}));
    // The root side is terminal 2; node 4 then ties on all three states and takes the lowest.
    EXPECT_EQ(analysis.rootSideNode, 2);
    EXPECT_EQ(analysis.nodeState[3], 2);
    EXPECT_EQ(analysis.nodeState[4], 0);
}

TEST(StateOptimisation, RootFollowsAnAmbiguousInternalRootSide) {
    // Species 0 and 1 alike, 2 and 3 alike; a change of offset between the groups.
    const Tree tree = makeTree("((2,3),(0,1))"); // root 4, (2,3) is 5, (0,1) is 6
    TimingAnalysis analysis = makeCostMatrix(4, {0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0});
    for (const int x : {0, 1}) {
        for (const int y : {2, 3}) {
            analysis.chosenChange(x, y) = {5, ChangeKind::OffsetStretch}; // +2
            analysis.chosenChange(y, x) = {2, ChangeKind::OffsetStretch}; // -2
        }
    }
    runPasses(analysis, tree);
    EXPECT_EQ(analysis.rootSideNode, 5);
    EXPECT_EQ(markedStates(analysis, 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(analysis.kindCount[5][kAmbiguityEntry], 2);
    // The root first takes state 0, (0,1) follows it, then the root takes the root side's state.
    EXPECT_EQ(analysis.nodeState[5], 2);
    EXPECT_EQ(analysis.nodeState[6], 0);
    EXPECT_EQ(analysis.nodeState[4], 2);

    BranchChanges changes;
    codeBranchChanges(analysis, tree, changes);
    const BranchChanges expected{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, -2}};
    EXPECT_EQ(changes, expected);
}

// The sums over every state, child by child, as the optimisation is defined: the costs of the
// internal nodes, node after node, as stateCost holds them.
std::vector<double> plainStateCosts(const TimingAnalysis& analysis, const Tree& tree) {
    const int S = analysis.speciesCount;
    std::vector<double> cost(static_cast<std::size_t>(tree.nodeCount * S), 0.0);
    const auto at = [&](int node, int state) -> double& {
        return cost[static_cast<std::size_t>(node * S + state)];
    };
    for (int i = 0; i < tree.terminalCount; ++i) {
        for (int s = 0; s < S; ++s) {
            at(i, s) = s == i ? 0.0 : 8888888888.0;
        }
    }
    for (const int v : tree.nodeOrder) {
        if (tree.isTerminal(v)) {
            continue;
        }
        for (int j = 0; j < S; ++j) {
            for (const int u : tree.children(v)) {
                double best = 9999999999.0;
                for (int k = 0; k < S; ++k) {
                    const double sum = analysis.chosenCost(j, k) + at(u, k);
                    best = sum < best ? sum : best;
                }
                at(v, j) += best;
            }
        }
    }
    cost.erase(cost.begin(), cost.begin() + tree.terminalCount * S);
    return cost;
}

// Costs near the impossible cost of a terminal's other states (where the terminal's own state no
// longer wins at once), on trees of terminals and of clades: the costs of every state at every
// node are those of the sums over every state.
TEST(StateOptimisation, StateCostsEqualTheSumsOverEveryState) {
    const char* trees[] = {"((0,1),(2,(3,4)))", "(((((0,1),2),3),4),5)", "((0,(1,2)),((3,4),(5,6)))"};
    std::mt19937 random(11);
    std::uniform_real_distribution<double> cost(0.0, 40.0);
    for (const char* text : trees) {
        SCOPED_TRACE(text);
        const Tree tree = makeTree(text);
        const int S = tree.terminalCount;
        for (const double scale : {1.0, 3e8, 1e9}) {
            std::vector<double> costs(static_cast<std::size_t>(S * S), 0.0);
            for (int x = 0; x < S; ++x) {
                for (int y = 0; y < S; ++y) {
                    costs[static_cast<std::size_t>(x * S + y)] =
                        x == y ? 0.0 : std::round(cost(random)) * scale;
                }
            }
            TimingAnalysis analysis = makeCostMatrix(S, costs);
            prepareTreeTables(analysis, tree.nodeCount);
            (void)optimiseStates(analysis, tree);
            EXPECT_EQ(analysis.stateCost, plainStateCosts(analysis, tree)) << "scale " << scale;
        }
    }
}

// Terminals lo .. hi-1, split a third from the left, so that the heights of sibling clades differ.
std::string unevenTree(int lo, int hi) {
    if (hi - lo == 1) {
        return std::to_string(lo);
    }
    const int middle = lo + std::max(1, (hi - lo) / 3);
    return "(" + unevenTree(lo, middle) + "," + unevenTree(middle, hi) + ")";
}

// More states than a row visits cheapest first before it reads the whole row; costs that settle a
// row after a few states (species along a line), after many or never (random costs), with ties,
// costs that are not numbers and infinities; on one thread and on several, with enough states
// that nodes are spread over the threads: the costs are those of the sums over every state.
TEST(StateOptimisation, StateCostsEqualTheSumsOverEveryStateForManyStates) {
    constexpr int S = 260;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const Tree tree = makeTree(unevenTree(0, S));
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> place(static_cast<std::size_t>(S));
    for (double& p : place) {
        p = std::round(unit(random) * 200.0);
    }
    const auto alongALine = [&](int x, int y) {
        return std::abs(place[static_cast<std::size_t>(x)] - place[static_cast<std::size_t>(y)]);
    };
    const struct {
        const char* name;
        std::function<double(int, int)> cost;
    } cases[] = {
        {"along a line", alongALine},
        {"random", [&](int, int) { return std::round(unit(random) * 160.0) / 4.0; }},
        {"not numbers and infinities",
         [&](int x, int y) {
             return (x * 7 + y) % 53 == 0 ? nan : (x + 3 * y) % 71 == 0 ? inf : alongALine(x, y);
         }},
        // A row's bound far below its other costs: rows read past the cheapest states.
        {"one negative cost per row",
         [&](int x, int y) { return y == (x + S / 2) % S ? -1000.0 : alongALine(x, y); }},
        {"minus infinity", [&](int x, int y) { return x == 9 && y == 100 ? -inf : alongALine(x, y); }},
    };
    for (const auto& c : cases) {
        std::vector<double> costs(static_cast<std::size_t>(S * S), 0.0);
        for (int x = 0; x < S; ++x) {
            for (int y = 0; y < S; ++y) {
                costs[static_cast<std::size_t>(x * S + y)] = x == y ? 0.0 : c.cost(x, y);
            }
        }
        TimingAnalysis analysis = makeCostMatrix(S, costs);
        prepareTreeTables(analysis, tree.nodeCount);
        const std::vector<double> expected = plainStateCosts(analysis, tree);
        for (const int threads : {1, 3}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << threads << " threads");
            analysis.threadCount = threads;
            (void)optimiseStates(analysis, tree);
            EXPECT_EQ(analysis.stateCost, expected);
        }
    }
}

} // namespace
} // namespace vorlan
