// Small builders shared by the tests: data sets of named species and trees from a parent table.
#pragma once

#include "data/dataset.h"
#include "data/tree.h"

#include <string>
#include <vector>

namespace vorlan::testing {

// Species named by `names`, in that order, no specimens yet; L landmarks of D dimensions.
Dataset datasetOfSpecies(const std::vector<std::string>& names, int landmarkCount, int dimensionCount);

// A dichotomous tree from every node's parent (-1 for the root, which must be node S), with the
// children and bottom-up order the tree reader gives; leaf names t0, t1, ...
Tree treeFromParents(int terminalCount, const std::vector<int>& parents);

} // namespace vorlan::testing
