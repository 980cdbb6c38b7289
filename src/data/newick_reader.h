// The reader of species trees in Newick, as R's ape, BEAST, RAxML or IQ-TREE write them: leaves
// separated by commas, optional branch lengths, support values or internal labels, comments in
// square brackets and quoted labels. The tree's leaves are matched with the species of the data
// and checked as the tread reader checks its trees, with the same node numbering.
#pragma once

#include "data/dataset.h"
#include "data/tree.h"
#include "data/tree_building.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

// The shape of a Newick tree before its leaves are matched with species. Internal nodes are
// numbered in the order of their opening parentheses, the root 0.
struct NewickTree {
    std::vector<int> internalParent;    // per internal node; -1 for the root
    std::vector<std::string> leafNames; // in the order of the text, quotes taken off
    std::vector<bool> leafQuoted;       // whether the label was written in quotes
    std::vector<int> leafParent;        // the internal node holding each leaf
};

// A Newick text as parsed: complete when it holds exactly one tree that ends with ";",
// otherwise `problem` says what is wrong and where.
struct NewickParse {
    bool complete = false;
    bool opened = false; // the text opens with "(" after blanks and comments: meant as Newick
    std::string problem;
    NewickTree tree;
};

NewickParse parseNewick(std::string_view text);

// One tree of a text holding several (one per line, as tree samplers write them), from `at` to its
// ";", after which `at` is left. Line numbers in `problem` count from `firstLine`, the line of the
// file that the text begins on.
NewickParse parseNextNewick(std::string_view text, std::size_t& at, int firstLine = 1);

// Whether anything but blanks and comments follows `at`.
bool holdsMoreNewick(std::string_view text, std::size_t at);

// Matches the leaves with the species of `data` and builds the tree as the tread reader would
// build the same tree. An unquoted label that matches no species is tried with its underscores
// read as blanks, as Newick writes blanks. Throws RunError for a name that is not in the data,
// a species missing or named twice, an unrooted tree (a base of three branches) and any other
// node that does not have two branches.
Tree treeFromNewick(const NewickTree& newick, const Dataset& data);

// The leaves matched with the species, before any check. With `keepUnmatched`, a leaf naming no
// species of the data is kept aside (to be pruned) instead of ending the reading.
ParsedTree parsedFromNewick(const NewickTree& newick, const Dataset& data, bool keepUnmatched);

} // namespace vorlan
