// Small trees, data sets and reconstructions for the result writer tests.
#pragma once

#include "common/test_data.h"
#include "data/dataset.h"
#include "data/tree.h"
#include "results/reconstruction.h"

#include <string>
#include <vector>

namespace vorlan::testing {

// "(A ((B C) D))": root 4 holds A and node 5, node 5 holds D and node 6, node 6 holds B and C.
inline Tree fourSpeciesTree() {
    Tree tree;
    tree.terminalCount = 4;
    tree.nodeCount = 7;
    tree.internalCount = 3;
    tree.parent = {4, 6, 6, 5, -1, 4, 5};
    tree.firstChild = {kNoChild, kNoChild, kNoChild, kNoChild, 0, 3, 1};
    tree.nextSibling = {5, 2, kNoChild, 6, kNoChild, kNoChild, kNoChild};
    tree.nodeOrder = {6, 5, 4};
    tree.treeName = {"A", "B", "C", "D"};
    return tree;
}

// TNT numbers the same tree by walking from each terminal in turn towards the root, so (B C)
// is its node 5 and ((B C) D) its node 6.
inline std::vector<int> fourSpeciesNodeToTnt() {
    return {0, 1, 2, 3, 4, 6, 5};
}

// A reconstruction of `nodeCount` nodes on `alignedStageCount` stages, nothing covered yet.
inline AncestralReconstruction emptyReconstruction(int nodeCount, int alignedStageCount, int landmarkCount) {
    AncestralReconstruction reconstruction;
    const std::size_t nodes = static_cast<std::size_t>(nodeCount);
    reconstruction.alignedStageCount = alignedStageCount;
    reconstruction.onsetPosition.assign(nodes, 0.0);
    reconstruction.offsetPosition.assign(nodes, 0.0);
    reconstruction.branchShift.assign(nodes, 0.0);
    reconstruction.branchOffsetShift.assign(nodes, 0.0);
    reconstruction.coveredStages.assign(nodes * static_cast<std::size_t>(alignedStageCount), 0);
    reconstruction.nodeStages.resize(nodeCount * alignedStageCount, landmarkCount);
    reconstruction.nodeOnsetAge.assign(nodes, 0.0);
    reconstruction.nodeOffsetAge.assign(nodes, 0.0);
    for (int node = 0; node < nodeCount; ++node) {
        reconstruction.nodeToTnt.push_back(node);
        reconstruction.tntToNode.push_back(node);
    }
    return reconstruction;
}

} // namespace vorlan::testing
