#include "data/tree_pruning.h"

namespace vorlan {

namespace {

// The branches that stay at every internal node once the unmatched leaves and the internal nodes
// without any leaf left below them are gone. A child's number is above its parent's, so one walk
// from the last node down settles every node before its parent reads it.
std::vector<int> keptBranchCounts(const ParsedTree& tree, int speciesCount) {
    std::vector<int> kept = branchCounts(tree);
    const int nodeCount = static_cast<int>(tree.parent.size());
    for (int node = nodeCount - 1; node > speciesCount; --node) {
        if (kept[static_cast<std::size_t>(node)] == 0) {
            --kept[static_cast<std::size_t>(tree.parent[static_cast<std::size_t>(node)])];
        }
    }
    return kept;
}

} // namespace

std::vector<std::string> pruneUnmatchedLeaves(ParsedTree& tree, int speciesCount) {
    std::vector<std::string> removed = std::move(tree.unmatchedNames);
    tree.unmatchedNames.clear();
    tree.unmatchedParent.clear();
    if (removed.empty()) {
        return removed;
    }
    const std::vector<int> kept = keptBranchCounts(tree, speciesCount);
    const auto nodeCount = tree.parent.size();
    const auto S = static_cast<std::size_t>(speciesCount);
    // The nearest node above that keeps two branches or more; -1 above the root.
    auto keptParent = [&](std::size_t node) {
        int parent = tree.parent[node];
        while (parent >= 0 && kept[static_cast<std::size_t>(parent)] < 2) {
            parent = tree.parent[static_cast<std::size_t>(parent)];
        }
        return parent;
    };
    std::vector<int> newNumber(nodeCount, -1);
    int next = speciesCount;
    for (std::size_t node = S; node < nodeCount; ++node) {
        if (kept[node] >= 2) {
            newNumber[node] = next++;
        }
    }
    std::vector<int> parent(static_cast<std::size_t>(next), -1);
    for (std::size_t node = 0; node < nodeCount; ++node) {
        const bool stays = node < S ? tree.parent[node] >= 0 : kept[node] >= 2;
        if (!stays) {
            continue;
        }
        const int above = keptParent(node);
        const std::size_t at = node < S ? node : static_cast<std::size_t>(newNumber[node]);
        parent[at] = above < 0 ? -1 : newNumber[static_cast<std::size_t>(above)];
    }
    // A species leaf whose every ancestor lost its other branches would be the whole tree: the
    // leaf-count check then refuses it.
    tree.parent = std::move(parent);
    return removed;
}

} // namespace vorlan
