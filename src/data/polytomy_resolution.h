// Polytomies of a published tree resolved into binary trees: a node of k branches has (2k-3)!!
// binary resolutions, and the counts of several nodes multiply. Every resolution is made when
// there are few enough; otherwise a fixed number drawn at random, with a fixed seed, so that a run
// repeats.
#pragma once

#include "data/tree.h"
#include "data/tree_building.h"

#include <cstddef>
#include <vector>

namespace vorlan {

// The seed of the resolutions drawn at random, the same in every run.
inline constexpr unsigned kResolutionSeed = 1;

// A node below the base with more than two branches, its children in increasing number.
struct Polytomy {
    int node = 0;
    std::vector<int> branches;
};

// The resolutions of a tree, made one at a time as they are asked for, so that only the one being
// analysed is held.
struct TreeResolutions {
    int polytomyCount = 0;        // nodes below the root with more than two branches
    double resolutionCount = 1.0; // all binary resolutions (may be far more than are made)
    bool drawn = false;           // more than the limit: `limit` of them drawn at random

    // The resolutions made: every one, or the ones drawn; 1 for a tree without polytomies.
    std::size_t count() const {
        return drawn ? drawnChoices.size() : static_cast<std::size_t>(resolutionCount);
    }
    // Resolution k, 0 the first; the tree itself when it has no polytomy.
    Tree resolution(std::size_t k) const;

    // What the resolutions are made from.
    ParsedTree parsed;
    int speciesCount = 0;
    std::vector<Polytomy> polytomies;
    std::vector<int> choiceSizes;               // per joined branch, the branches it may be placed on
    std::vector<std::vector<int>> drawnChoices; // when drawn: each resolution's choices
};

// The resolutions of a tree whose leaves are checked and whose base has two branches. Up to
// `limit` resolutions, every one is made, in order: the first polytomy (in the order of the text)
// varies slowest; within a node, its branches are joined in their order, each placed in turn on
// every branch of the tree made of those before it. Above `limit`, `limit` distinct ones are drawn.
// The nodes are numbered as the resolved tree's text, with every leaf in its place, would number
// them.
TreeResolutions resolvePolytomies(ParsedTree&& parsed, int speciesCount, int limit);

} // namespace vorlan
