// The timing changes over several trees: the main tree chosen, and the share of the trees that
// hold each clade and give its branch each change.
#include "support/tree_set_analysis.h"

#include "timing/cost_repair.h"
#include "timing/timing_run.h"
#include "timing/timing_test_support.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace vorlan {
namespace {

using testing::makeCostMatrix;
using testing::makeTree;

// Species 0 and 1 alike, 2 and 3 alike: ((0,1),(2,3)) is the cheapest tree.
TimingAnalysis twoPairsOfSpecies() {
    // Row x, column y holds the cost between species x and y. ((0,1),(2,3)) needs 1 + 1 within the
    // pairs and one crossing of 5, so 7; a tree that splits both pairs crosses twice and costs 11.
    return makeCostMatrix(4, {0, 1, 5, 5, //
                              1, 0, 5, 5, //
                              5, 5, 0, 1, //
                              5, 5, 1, 0});
}

TreeSequence sequenceOf(const std::vector<std::string>& texts) {
    // The position lives on the heap so that copies of the returned callable share it and none
    // starts again at the first tree. It is advanced without a lock, so calls must not overlap.
    auto next = std::make_shared<std::size_t>(0);
    return [texts, next](Tree& tree) {
        if (*next == texts.size()) {
            return false;
        }
        tree = makeTree(texts[(*next)++]);
        return true;
    };
}

const CladeShares& cladeOf(const TreeSetSummary& summary, const std::vector<int>& species) {
    for (const CladeShares& clade : summary.clades) {
        if (clade.species == species) {
            return clade;
        }
    }
    // Static, because a reference to it is returned. ADD_FAILURE does not stop the test, so the
    // caller goes on with this empty clade. A clade that is found lives in the summary, which must
    // outlast the reference.
    static const CladeShares none;
    ADD_FAILURE() << "clade not listed";
    return none;
}

TEST(TreeSetAnalysis, ChoosesTheMostParsimoniousTreeOrTheFirst) {
    const TimingAnalysis analysis = twoPairsOfSpecies();
    const std::vector<std::string> trees = {"((0,2),(1,3))", "((0,1),(2,3))", "((0,3),(1,2))",
                                            "((0,1),(2,3))"};
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        Tree main;
        const TreeSetSummary cheapest =
            analyseTreeSet(analysis, sequenceOf(trees), MainTreeChoice::MostParsimonious, threads, main);
        EXPECT_EQ(cheapest.treeCount, 4);
        EXPECT_EQ(cheapest.mainTree, 1); // the first of the two cheapest
        // The main tree is not counted among its ties: trees 1 and 3 both cost 7, which leaves
        // one.
        EXPECT_EQ(cheapest.tiedWithMain, 1);
        TreeSetSummary resolutions = cheapest;
        resolutions.kind = TreeSetKind::Resolutions;
        ASSERT_EQ(treeSetWarnings(resolutions).size(), 1u); // which of the two is shown is arbitrary
        // Searching from position 0 backwards can match only at the start, so this tests a prefix.
        EXPECT_EQ(treeSetWarnings(resolutions).front().text.rfind("1 other resolution of", 0), 0u);
        EXPECT_EQ(main.parent, makeTree("((0,1),(2,3))").parent);
        // The main tree is run alone on a copy; the root side is a node number of this one tree
        // and is set before the reconstruction.
        TimingAnalysis alone = analysis;
        alone.rootSideNode = chooseRootSide(main);
        BranchChanges changes;
        reconstructTimingChanges(alone, main, changes);
        EXPECT_EQ(cheapest.mainTreeLength, alone.timingTreeLength);

        const TreeSetSummary first =
            analyseTreeSet(analysis, sequenceOf(trees), MainTreeChoice::First, threads, main);
        EXPECT_EQ(first.mainTree, 0);
        EXPECT_EQ(main.parent, makeTree("((0,2),(1,3))").parent);
    }
}

TEST(TreeSetAnalysis, CopiesOfOneTreeGiveEveryShareInFull) {
    const TimingAnalysis analysis = twoPairsOfSpecies();
    Tree main;
    const TreeSetSummary summary =
        analyseTreeSet(analysis, sequenceOf({"(((0,2),1),3)", "(((0,2),1),3)", "(((0,2),1),3)"}),
                       MainTreeChoice::First, 2, main);
    TimingAnalysis alone = analysis;
    alone.rootSideNode = chooseRootSide(main);
    BranchChanges single;
    reconstructTimingChanges(alone, main, single);
    EXPECT_EQ(summary.mainChanges, single);
    // Four terminals and three internal nodes make seven nodes, and the root is not listed: 7 - 1
    // = 6.
    ASSERT_EQ(summary.clades.size(), 6u); // every branch of the main tree, no other clade
    for (const CladeShares& clade : summary.clades) {
        // Checked first because mainNode indexes the changes below, and a clade that the main tree
        // lacks has -1 there.
        EXPECT_GE(clade.mainNode, 0);
        EXPECT_EQ(clade.treeCount, 3);
        for (const int side : {kOnsetSide, kOffsetSide}) {
            const int change =
                single[static_cast<std::size_t>(clade.mainNode)][static_cast<std::size_t>(side)];
            EXPECT_EQ(mainDirectionShare(clade, side, change), 100.0);
        }
    }
}

TEST(TreeSetAnalysis, TreesDifferingInOneCladeHoldItHalfTheTime) {
    const TimingAnalysis analysis = twoPairsOfSpecies();
    Tree main;
    const TreeSetSummary summary = analyseTreeSet(analysis, sequenceOf({"((0,1),(2,3))", "(((0,1),2),3)"}),
                                                  MainTreeChoice::First, 1, main);
    EXPECT_EQ(cladeOf(summary, {0, 1}).treeCount, 2);
    EXPECT_EQ(cladeOf(summary, {2, 3}).treeCount, 1);
    EXPECT_GE(cladeOf(summary, {2, 3}).mainNode, 0);
    const CladeShares& other = cladeOf(summary, {0, 1, 2});
    EXPECT_EQ(other.treeCount, 1);
    EXPECT_EQ(other.mainNode, -1);
    // The clade found only in the second tree stands after those of the main tree.
    EXPECT_EQ(summary.clades.back().species, (std::vector<int>{0, 1, 2}));
}

} // namespace
} // namespace vorlan
