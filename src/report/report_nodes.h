// The nodes as the results page shows them: their names, their order top to bottom, their
// changes in aligned stages and the configurations of their trajectories.
#pragma once

#include "report/report_input.h"

#include <array>
#include <string>
#include <vector>

namespace vorlan {

// A species by its name, an internal node by TNT's number as in the trajectory files
// ("IntNod7"). Not escaped.
std::string nodeName(const ReportInput& input, int node);

// Every node top to bottom as the tree is drawn: a node's first child's subtree, the node, its
// second child's subtree. The rows of the page's figures follow this order.
std::vector<int> nodesTopToBottom(const Tree& tree);

// The move of a node's onset and offset from its parent's, in aligned stages (both 0 at the root).
std::array<double, 2> alignedChange(const ReportInput& input, int node);

// The specimens of a species in the data file (its interpolated pseudo-specimens not counted).
int realSpecimenCount(const Dataset& data, int species);

// The aligned stages of a node that the trajectory TPS file holds: those it covers, less those
// without a configuration.
std::vector<int> trajectoryStages(const ReportInput& input, int node);

} // namespace vorlan

namespace vorlan {

// The kind of a branch's change in words, from its onset and offset change: "no change",
// "onset earlier", "whole ontogeny later", "onset earlier, offset later"...
std::string changeKind(const std::array<int, 2>& change);

// A per-node pair of values (decay, support) as "onset|offset", each side printed with
// `format` when that side of the branch changed and as a dash when it did not.
std::string sideValues(const ReportInput& input, int node, const std::vector<std::array<double, 2>>& table,
                       const char* format);

} // namespace vorlan

namespace vorlan {

// Every configuration of the trajectory TPS file, in its order (nodes, then stages), each as
// L x D values (x, y and for 3D data z of each landmark in turn).
struct TrajectoryConfigurations {
    std::vector<int> node;
    std::vector<int> stage;
    std::vector<double> values;
    int variableCount = 0;
};

TrajectoryConfigurations trajectoryConfigurations(const ReportInput& input);

} // namespace vorlan
