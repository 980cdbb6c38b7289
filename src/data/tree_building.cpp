/*
 * Checks a parsed species tree and turns it into the index tables of Tree. checkLeaves compares
 * the leaves with the data, while checkRooted and checkDichotomous judge the branch counts of the
 * internal nodes. buildTree repeats none of these checks and relies on two children per internal
 * node, so they must come first. checkRooted has to precede checkDichotomous, which would
 * otherwise refuse a three-branched base with its general message.
 */
#include "data/tree_building.h"

#include "core/errors.h"
#include "core/text_format.h"

#include <algorithm>
#include <numeric>

namespace vorlan {

namespace {

void checkLeafCount(const ParsedTree& tree, const Dataset& data) {
    const int S = data.speciesCount();
    const int leafCount = static_cast<int>(tree.leafNames.size());
    if (leafCount == S) {
        return;
    }
    std::string message = formatText(
        "\nError. Number of species in dataset (%i) is different from number of species in tree file (%i)", S,
        leafCount);
    message += "\nSpecies names in tree file";
    for (const std::string& name : tree.leafNames) {
        message += formatText("\n%s", name.c_str());
    }
    message += "\nSpecies names in tps file";
    for (const Species& species : data.species) {
        message += formatText("\n%s", species.name.c_str());
    }
    throw RunError(message);
}

// Every species must be a leaf exactly once; with the leaf count right, a repeated name means
// another species is missing.
void checkEachSpeciesOnce(const ParsedTree& tree, int S) {
    std::vector<bool> seen(static_cast<std::size_t>(S), false);
    for (std::size_t k = 0; k < tree.leafSpecies.size(); ++k) {
        // Used as an index without a range check, so each entry must lie in 0 .. S-1. With S=3 and
        // leaves {0, 2, 2}, the third leaf is refused, and species 1 is the one missing.
        const auto species = static_cast<std::size_t>(tree.leafSpecies[k]);
        if (seen[species]) {
            throw RunError(formatText("\nError. Species %s appears more than once in the tree file",
                                      tree.leafNames[k].c_str()));
        }
        seen[species] = true;
    }
}

// Children in increasing node order: a leaf before an internal sibling, leaves in species
// order, internal nodes in the order of their opening parentheses.
void linkChildren(Tree& tree) {
    // Walking upwards makes the first child met the lowest-numbered one. For ((A,B),C), parent is
    // {4, 4, 3, -1, 3}: node 4 gets children 0 and 1, root 3 gets 2 and 4. A third child would
    // overwrite the second.
    for (int node = 0; node < tree.nodeCount; ++node) {
        const int parent = tree.parent[static_cast<std::size_t>(node)];
        if (parent < 0) {
            continue;
        }
        int& first = tree.firstChild[static_cast<std::size_t>(parent)];
        if (first == kNoChild) {
            first = node;
        } else {
            tree.nextSibling[static_cast<std::size_t>(first)] = node;
        }
    }
}

// Internal nodes by rounds: a round lists, in increasing number, every node whose children are
// all listed. A child's number is above its parent's, so a node joins in the round given by
// its height above the leaves; ordering by (height, number) gives the same list.
void orderBottomUp(Tree& tree) {
    std::vector<int> height(static_cast<std::size_t>(tree.nodeCount), 0);
    for (int leaf = 0; leaf < tree.terminalCount; ++leaf) {
        const auto parent = static_cast<std::size_t>(tree.parent[static_cast<std::size_t>(leaf)]);
        height[parent] = 1;
    }
    // Going down from the highest number, a node's own height is final before it is passed to its
    // parent. The root is left out because its parent is -1. In ((A,B),C), node 4 has height 1 and
    // root 3 rises to 2, giving the order {4, 3}.
    for (int node = tree.nodeCount - 1; node > tree.root(); --node) {
        const auto parent = static_cast<std::size_t>(tree.parent[static_cast<std::size_t>(node)]);
        height[parent] = std::max(height[parent], height[static_cast<std::size_t>(node)] + 1);
    }
    tree.nodeOrder.resize(static_cast<std::size_t>(tree.internalCount));
    std::iota(tree.nodeOrder.begin(), tree.nodeOrder.end(), tree.terminalCount);
    // Stability keeps nodes of equal height in the increasing order that iota laid down.
    std::stable_sort(tree.nodeOrder.begin(), tree.nodeOrder.end(), [&height](int a, int b) {
        return height[static_cast<std::size_t>(a)] < height[static_cast<std::size_t>(b)];
    });
}

} // namespace

void checkDichotomous(const ParsedTree& tree, int speciesCount) {
    const std::vector<int> childCount = branchCounts(tree);
    // Starts at the root's number, since the leaves below it have no branches. A node with one
    // branch, as in ((A),B), is refused like one with three.
    for (std::size_t node = static_cast<std::size_t>(speciesCount); node < childCount.size(); ++node) {
        if (childCount[node] != 2) {
            throw RunError(formatText("\nError. The tree is not fully dichotomous: a node has %i branches "
                                      "(every node should have two)",
                                      childCount[node]));
        }
    }
}

std::vector<int> branchCounts(const ParsedTree& tree) {
    // One entry per node, leaves included; the root's parent of -1 adds to no count.
    std::vector<int> childCount(tree.parent.size(), 0);
    for (const int parent : tree.parent) {
        if (parent >= 0) {
            ++childCount[static_cast<std::size_t>(parent)];
        }
    }
    return childCount;
}

void checkRooted(const ParsedTree& tree, int speciesCount) {
    const std::vector<int> branches = branchCounts(tree);
    const auto root = static_cast<std::size_t>(speciesCount);
    // No internal node to judge; this also keeps the iterator start below within the vector.
    if (branches.size() <= root) {
        return;
    }
    // For (A,B,C) the range after the base is empty and all_of is true, so the tree counts as
    // unrooted. In ((A,B,C),D,E) the inner node has three branches, so the tree passes here and is
    // left to the other checks.
    const bool onlyTheBase = std::all_of(branches.begin() + static_cast<std::ptrdiff_t>(root) + 1,
                                         branches.end(), [](int n) { return n == 2; });
    if (branches[root] == 3 && onlyTheBase) {
        throw RunError(
            "\nError. The tree is unrooted: its base has three branches. Root it on the branch that "
            "leads to the outgroup, so that the base has two: write (A,(B,C)); for (A,B,C);, or in R "
            "use ape's root(tree, outgroup = \"A\", resolve.root = TRUE) before write.tree");
    }
}

void checkLeaves(const ParsedTree& tree, const Dataset& data) {
    // Must run first: only with equal counts does a repeated species prove another one missing.
    checkLeafCount(tree, data);
    checkEachSpeciesOnce(tree, data.speciesCount());
}

Tree buildTree(ParsedTree&& parsed, int speciesCount) {
    Tree tree;
    tree.terminalCount = speciesCount;
    // A fully dichotomous tree with S=4 has 7 nodes, 3 of them internal. parsed.parent must have
    // exactly this many entries, because the steps below index it up to nodeCount.
    tree.nodeCount = 2 * speciesCount - 1;
    tree.internalCount = tree.nodeCount - speciesCount;
    tree.parent = std::move(parsed.parent);
    // linkChildren tells a first child from a second by this kNoChild fill.
    tree.firstChild.assign(static_cast<std::size_t>(tree.nodeCount), kNoChild);
    tree.nextSibling.assign(static_cast<std::size_t>(tree.nodeCount), kNoChild);
    tree.treeName = std::move(parsed.leafNames);
    linkChildren(tree);
    orderBottomUp(tree);
    return tree;
}

} // namespace vorlan
