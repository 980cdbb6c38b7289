// Pruning a published tree to the species of the data: the leaves that name no species are
// removed, and so are the nodes left with a single branch, as a user would edit the tree text.
#pragma once

#include "data/tree_building.h"

#include <string>
#include <vector>

namespace vorlan {

// Removes the tree's unmatched leaves, then every internal node left without a leaf below it and
// every node left with one branch (its branch joins the one above; a root left with one branch
// gives its place to its child). The internal nodes that stay keep the order of their opening
// parentheses, so the tree is numbered as the pruned text would be. Returns the names removed,
// in the order of the text.
std::vector<std::string> pruneUnmatchedLeaves(ParsedTree& tree, int speciesCount);

} // namespace vorlan
