/*
 * Checks the two steps that turn a reconstruction into changes per branch, each an onset and an
 * offset value stored under the branch's lower node. The first looks up the chosen change from the
 * parent's state to the node's state; the second moves what two sister branches share to the
 * branch above them.
 */
#include "timing/branch_coding.h"

#include "timing_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorlan {
namespace {

using testing::makeTree;

TEST(BranchCoding, ReadsTheChangeOfTheChosenKind) {
    const struct {
        ChangeKind kind;
        // Position 1 reads as -3 and position 5 as +2, five units over four positions, so a
        // position is not simply a value plus a constant.
        int position; // in the list of the kind
        std::array<int, 2> change;
    } cases[] = {
        {ChangeKind::AsIs, 0, {0, 0}},
        {ChangeKind::OffsetStretch, 1, {0, -3}},
        {ChangeKind::OnsetStretch, 5, {2, 0}},
        {ChangeKind::DoubleStretch, 3 * 11 + 6, {-2, 1}}, // a = -5 + 3, b = -5 + 6
    };
    const Tree tree = makeTree("(0,1)");
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        TimingAnalysis analysis;
        preparePairTable(analysis, 2, 8);
        prepareTreeTables(analysis, tree.nodeCount);
        analysis.nodeState = {0, 1, 0};
        analysis.chosenChange(0, 1) = {static_cast<std::uint16_t>(c.position), c.kind};
        // Starting from 9 shows up any entry that the coding fails to overwrite, zeros included.
        BranchChanges changes{{9, 9}, {9, 9}, {9, 9}};
        codeBranchChanges(analysis, tree, changes);
        // The root's own branch only receives what is pushed up, and same-state branches nothing.
        EXPECT_EQ(changes, (BranchChanges{{0, 0}, c.change, {0, 0}}));
    }
}

TEST(BranchCoding, SharedChangesMoveUpToTheParentBranch) {
    const struct {
        const char* name;
        const char* tree;
        BranchChanges before;
        BranchChanges after;
    } cases[] = {
        {"+2 and +3", "(0,1)", {{0, 2}, {0, 3}, {0, 0}}, {{0, 0}, {0, 1}, {0, 2}}},
        {"-1 and -1", "(0,1)", {{-1, 0}, {-1, 0}, {0, 0}}, {{0, 0}, {0, 0}, {-1, 0}}},
        {"+2 and -1", "(0,1)", {{2, 2}, {-1, -1}, {0, 0}}, {{2, 2}, {-1, -1}, {0, 0}}},
        {"-3 and -1 keep -2", "(0,1)", {{-3, 0}, {-1, 0}, {0, 0}}, {{-2, 0}, {0, 0}, {-1, 0}}},
        // What moves into (0,1) takes part when the root is treated.
        {"moved change moves again",
         "((0,1),2)",
         {{0, 2}, {0, 3}, {0, 1}, {0, 0}, {0, 0}},
         {{0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BranchChanges changes = c.before;
        // In the last case node 4, (0,1), first takes +2 from +2 and +3. It then shares +1 with
        // terminal 2, so the root gets +1, node 4 keeps +1 and terminal 2 drops to 0.
        pushSharedChanges(makeTree(c.tree), changes);
        EXPECT_EQ(changes, c.after);
    }
}

} // namespace
} // namespace vorlan
