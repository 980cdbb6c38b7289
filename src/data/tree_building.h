// What the tree readers share: the tree as a reader finds it in its text, the checks every
// species tree must pass, and the node tables built from it.
#pragma once

#include "data/dataset.h"
#include "data/tree.h"

#include <string>
#include <vector>

namespace vorlan {

// The tree as read: parents of the leaves (by species) and of the internal nodes (numbered
// from S up in the order of their opening parentheses, the root S), and the leaves in the
// order of the text.
struct ParsedTree {
    std::vector<int> parent;
    std::vector<std::string> leafNames;
    std::vector<int> leafSpecies;
    // Leaves naming no species of the data, in the order of the text, kept only to be pruned.
    std::vector<std::string> unmatchedNames;
    std::vector<int> unmatchedParent;
};

// Every species of the data a leaf exactly once. Throws RunError with the two name lists when
// the leaf count differs from the species count, naming the species when one comes twice.
void checkLeaves(const ParsedTree& tree, const Dataset& data);

// The number of branches (children) of every node.
std::vector<int> branchCounts(const ParsedTree& tree);

// A tree whose base has three branches and every other node two is an unrooted tree as
// phylogenetics programs write it: throws RunError saying how to root it.
void checkRooted(const ParsedTree& tree, int speciesCount);

// Throws RunError when an internal node has other than two branches.
void checkDichotomous(const ParsedTree& tree, int speciesCount);

// The node tables of a checked tree: children, bottom-up order, leaf names.
Tree buildTree(ParsedTree&& parsed, int speciesCount);

} // namespace vorlan
