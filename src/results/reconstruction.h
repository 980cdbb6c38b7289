// Every node's ontogeny on the common axis of aligned stages and the shapes and ages
// reconstructed for it: what the analysis run produces and the result writers read.
#pragma once

#include "data/configuration.h"
#include "results/disparity_table.h"

#include <cstddef>
#include <vector>

namespace vorlan {

struct AncestralReconstruction {
    int alignedStageCount = 0;                  // K'
    std::vector<double> onsetPosition;          // per node; whole numbers after placement, smallest onset 0
    std::vector<double> offsetPosition;         // per node
    std::vector<double> branchShift;            // per node: the branch's change in axis units
    std::vector<double> branchOffsetShift;      // per node: the offset part of a double change
    std::vector<int> tntToNode;                 // TNT's node number -> ours (identity on terminals)
    std::vector<int> nodeToTnt;                 // ours -> TNT's
    std::vector<unsigned char> coveredStages;   // hasStage: node * K' + k, 1 when the node covers k
    ConfigurationTable nodeStages;              // node * K' + k: stage means (terminals) or TNT's shapes
    std::vector<double> nodeOnsetAge;           // per node, reconstructed mean age at the onset
    std::vector<double> nodeOffsetAge;          // per node, at the offset
    std::vector<StageDisparity> stageDisparity; // with -d: per aligned stage, as in the disparity table
    bool trajectoriesWritten = false;           // false when TNT's shapes could not be read back
    bool disparityTableWritten = true;          // false when -d asked for a table that could not be created

    bool hasStage(int node, int k) const { return coveredStages[index(node, k)] != 0; }
    ConstConfiguration nodeStage(int node, int k) const {
        return nodeStages[static_cast<int>(index(node, k))];
    }
    Configuration nodeStage(int node, int k) { return nodeStages[static_cast<int>(index(node, k))]; }

  private:
    std::size_t index(int node, int k) const {
        return static_cast<std::size_t>(node) * static_cast<std::size_t>(alignedStageCount) +
               static_cast<std::size_t>(k);
    }
};

} // namespace vorlan
