/*
 * Turns the picked node states into timing changes per branch. Each branch takes the change chosen
 * for its pair of upper and lower state, and what two sister branches share then moves to the
 * branch above. The table is zeroed first, so the root's entry starts empty.
 */
#include "timing/branch_coding.h"

#include "core/table_index.h"

#include <algorithm>
#include <cstddef>

namespace vorlan {

namespace {

std::array<int, 2> changeOfPair(const TimingAnalysis& analysis, int upperState, int lowerState) {
    const ChosenChange chosen = analysis.chosenChange(upperState, lowerState);
    const ChangeLists& lists = analysis.changes;
    const std::size_t position = chosen.position;
    switch (chosen.kind) {
    case ChangeKind::OffsetStretch:
        return {0, lists.offsetChanges[position]};
    case ChangeKind::OnsetStretch:
        return {lists.onsetChanges[position], 0};
    case ChangeKind::DoubleStretch:
        return {lists.doubleOnset[position], lists.doubleOffset[position]};
    default:
        return {0, 0};
    }
}

// With 3 and 1 the shared part is 1, leaving 2 and 0; with -3 and -1 it is -1. Opposite signs or a
// zero move nothing.
void pushOneEnd(int& x, int& y, int& z) {
    int shared = 0;
    if (x > 0 && y > 0) {
        shared = std::min(x, y);
    } else if (x < 0 && y < 0) {
        shared = std::max(x, y);
    }
    z += shared;
    x -= shared;
    y -= shared;
}

} // namespace

void codeBranchChanges(const TimingAnalysis& analysis, const Tree& tree, BranchChanges& changes) {
    changes.assign(at(tree.nodeCount), std::array<int, 2>{0, 0});
    for (int b = 0; b < tree.nodeCount; ++b) {
        if (b == tree.root()) {
            continue;
        }
        const int upper = analysis.nodeState[at(tree.parent[at(b)])];
        // A terminal is its own state.
        const int lower = tree.isTerminal(b) ? b : analysis.nodeState[at(b)];
        changes[at(b)] = changeOfPair(analysis, upper, lower);
    }
    pushSharedChanges(tree, changes);
}

void pushSharedChanges(const Tree& tree, BranchChanges& changes) {
    // Children come first, so a change moved up to v can move on again at v's parent.
    for (const int v : tree.nodeOrder) {
        const auto [first, second] = tree.children(v);
        for (const int side : {kOnsetSide, kOffsetSide}) {
            pushOneEnd(changes[at(first)][at(side)], changes[at(second)][at(side)], changes[at(v)][at(side)]);
        }
    }
}

} // namespace vorlan
