// The tree reader: finds the tree after the "tread" line of a tree file, matches its leaves
// with the species of the data and numbers its nodes (terminal i is species i).
#pragma once

#include "data/dataset.h"
#include "data/tree.h"
#include "data/tree_building.h"

#include <istream>
#include <string>

namespace vorlan {

// Reads the tree of the species in `data`. Throws RunError when the file holds no tree, when
// the tree cannot be parsed, when its leaves are not exactly the species of the data (each
// once) or when it is not fully dichotomous. A file that ends before the tree text gives a
// RunError saying that the tree should follow the line with "tread".
Tree readTree(std::istream& in, const std::string& sourceName, const Dataset& data);

// The tree as read, before its checks. With `keepUnmatched`, a leaf naming no species of the data
// is kept aside (to be pruned) instead of ending the reading.
ParsedTree parseTreadTree(std::istream& in, const std::string& sourceName, const Dataset& data,
                          bool keepUnmatched);

} // namespace vorlan
