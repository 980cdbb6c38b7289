/*
 * Turns the tree, the reconstruction and the change tables of a finished run into the row order,
 * names, wording and coordinate lists that the page prints. The functions read what they are given
 * and keep nothing between calls, so they can be called in any order. One node number indexes the
 * tree, the reconstruction and the change tables, and for a terminal node it is also the index of
 * its species. The stages picked by trajectoryStages decide which configurations
 * trajectoryConfigurations collects.
 */
#include "report/report_nodes.h"

#include "core/text_format.h"

#include <algorithm>
#include <vector>

namespace vorlan {

std::string nodeName(const ReportInput& input, int node) {
    if (input.tree.isTerminal(node)) {
        return input.data.species[static_cast<std::size_t>(node)].name;
    }
    return formatText("IntNod%i", input.reconstruction.nodeToTnt[static_cast<std::size_t>(node)]);
}

std::vector<int> nodesTopToBottom(const Tree& tree) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(tree.nodeCount));
    // An explicit stack: a tree of many species is deep enough to make recursion a risk.
    struct Visit {
        int node;
        bool expanded;
    };
    std::vector<Visit> stack{{tree.root(), false}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        if (tree.isTerminal(visit.node) || visit.expanded) {
            order.push_back(visit.node);
            continue;
        }
        const std::array<int, 2> children = tree.children(visit.node);
        // Pushed in reverse of the order wanted, since the last one pushed comes off first. For a
        // root R with terminal children A and B the stack takes B, R, A and gives back A, R, B.
        // The expanded flag makes R go to the list on its second visit instead of pushing its
        // children again.
        stack.push_back({children[1], false});
        stack.push_back({visit.node, true});
        stack.push_back({children[0], false});
    }
    return order;
}

std::array<double, 2> alignedChange(const ReportInput& input, int node) {
    const std::size_t n = static_cast<std::size_t>(node);
    const int parent = input.tree.parent[n];
    if (parent < 0) {
        return {0.0, 0.0};
    }
    const std::size_t p = static_cast<std::size_t>(parent);
    const AncestralReconstruction& r = input.reconstruction;
    return {r.onsetPosition[n] - r.onsetPosition[p], r.offsetPosition[n] - r.offsetPosition[p]};
}

// From the species' own list, not the whole data set: figures ask this of every node.
int realSpecimenCount(const Dataset& data, int species) {
    if (species < 0 || species >= data.speciesCount()) {
        return 0;
    }
    // The smaller of the two counts bounds the lookup below, whatever specimensRead says.
    const int read = std::min(data.specimensRead, static_cast<int>(data.specimens.size()));
    const std::vector<int>& indices = data.species[static_cast<std::size_t>(species)].specimenIndex;
    return static_cast<int>(std::count_if(indices.begin(), indices.end(), [&](int i) {
        return i >= 0 && i < read && data.specimens[static_cast<std::size_t>(i)].speciesIndex == species;
    }));
}

std::vector<int> trajectoryStages(const ReportInput& input, int node) {
    std::vector<int> stages;
    const AncestralReconstruction& r = input.reconstruction;
    for (int k = 0; k < r.alignedStageCount; ++k) {
        // The order matters: nodeStage is asked only about a stage the node covers.
        if (r.hasStage(node, k) && !isMissing(r.nodeStage(node, k))) {
            stages.push_back(k);
        }
    }
    return stages;
}

} // namespace vorlan

namespace vorlan {

std::string changeKind(const std::array<int, 2>& change) {
    const int onset = change[kOnsetSide];
    const int offset = change[kOffsetSide];
    const auto direction = [](int value) { return value < 0 ? "earlier" : "later"; };
    if (onset == 0 && offset == 0) {
        return "no change";
    }
    // Both zero has been dealt with above, so direction, which would call zero "later", gets a
    // nonzero value here and below. A change of {-2, -2} reads "whole ontogeny earlier", {-1, 2}
    // "onset earlier, offset later".
    if (onset == offset) {
        return std::string("whole ontogeny ") + direction(onset);
    }
    if (offset == 0) {
        return std::string("onset ") + direction(onset);
    }
    if (onset == 0) {
        return std::string("offset ") + direction(offset);
    }
    return std::string("onset ") + direction(onset) + ", offset " + direction(offset);
}

std::string sideValues(const ReportInput& input, int node, const std::vector<std::array<double, 2>>& table,
                       const char* format) {
    const std::size_t n = static_cast<std::size_t>(node);
    std::string text;
    for (const int side : {kOnsetSide, kOffsetSide}) {
        if (side == kOffsetSide) {
            text += "|";
        }
        const bool changed = input.branchChange[n][static_cast<std::size_t>(side)] != 0;
        // Whether a side is printed depends on the branch's change, not on the table's value, so a
        // value of 0 on a changed side still shows. A table too short for the node gives a dash.
        if (changed && n < table.size()) {
            text += formatText(format, table[n][static_cast<std::size_t>(side)]);
        } else {
            text += "\u2013";
        }
    }
    return text;
}

} // namespace vorlan

namespace vorlan {

TrajectoryConfigurations trajectoryConfigurations(const ReportInput& input) {
    TrajectoryConfigurations all;
    const int dimensions = input.data.dimensionCount;
    // Entry i of node and stage describes the variableCount values from i * variableCount on, as
    // long as each configuration holds landmarkCount landmarks. Ten landmarks in 3D make 30 values
    // per entry.
    all.variableCount = input.data.landmarkCount * dimensions;
    for (int node = 0; node < input.tree.nodeCount; ++node) {
        for (const int k : trajectoryStages(input, node)) {
            all.node.push_back(node);
            all.stage.push_back(k);
            for (const Landmark& landmark : input.reconstruction.nodeStage(node, k)) {
                all.values.push_back(landmark.x);
                all.values.push_back(landmark.y);
                if (dimensions == 3) {
                    all.values.push_back(landmark.z);
                }
            }
        }
    }
    return all;
}

} // namespace vorlan
