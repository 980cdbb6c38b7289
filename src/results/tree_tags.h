// Node labels, colour codes and the tagged tree text from which TNT draws the tree coloured by
// the timing changes: once for the onsets (side 0) and once for the offsets (side 1).
#pragma once

#include "data/tree.h"
#include "results/reconstruction.h"
#include "timing/branch_changes.h"

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace vorlan {

// Support values printed after a changed branch's tag; empty tables when not computed.
struct BranchSupport {
    bool resampling = false;
    bool decay = false;
    std::vector<std::array<double, 2>> supportPercent; // per node, [side]
    std::vector<std::array<double, 2>> decayValue;     // per node, [side]
};

// Every node's change label: onset percentage, "%|", offset percentage, "%"; empty for no change;
// the root's number followed by "_" for the root.
std::vector<std::string> writeChangeLabels(const Tree& tree, const BranchChanges& branchChange,
                                           const AncestralReconstruction& reconstruction);

// Every node's colour code for side 0 (onsets) or 1 (offsets), such as "(255,0,0)/".
std::vector<std::string> buildColourCodes(const AncestralReconstruction& reconstruction, int side,
                                          bool blackIntermediate);

// The labels as shown on one side's drawing.
std::vector<std::string> cutNodeLabels(const std::vector<std::string>& labels, int side);

// The tagged tree text ("\n tread ", the tagged subtree of the root, " ; \n").
void writeTaggedTree(std::ostream& out, const Tree& tree, const AncestralReconstruction& reconstruction,
                     const std::vector<std::string>& colours, const std::vector<std::string>& labels,
                     const BranchChanges& branchChange, int side, const BranchSupport& support);

// The one-command drawing script ("svg.tmp") that has TNT write `svgName`.
std::string treeDrawingScript(const std::string& svgName, int side);

} // namespace vorlan
