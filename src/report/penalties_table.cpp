/*
 * Writes a header and then one record for each tested factor and each node but the root, going
 * through the factors in the outer loop and the tree in the inner one. The two changes come from
 * alignedChangeAt, the kind from the column's own entry for the node.
 */
#include "report/penalties_table.h"

#include "core/text_format.h"
#include "report/report_nodes.h"

#include <array>
#include <string>

namespace vorlan {

namespace {

constexpr const char* kPenaltiesRecordEnd = "\r\n";
constexpr const char* kPenaltiesHeader = "parent,child,penalty_factor,onset_change,offset_change,kind";

// A whole number of aligned stages, as the table of changes writes it.
std::string penaltyStagesField(double change) {
    // Adding 0.0 turns a negative zero into a plain one, which would otherwise print as "-0".
    return formatText("%.0f", change + 0.0);
}

} // namespace

void writePenaltiesTable(std::ostream& csv, const ReportInput& input) {
    csv << kPenaltiesHeader << kPenaltiesRecordEnd;
    const Tree& tree = input.tree;
    for (const PenaltyGridColumn& column : input.penaltyGrid.columns) {
        for (const int node : nodesTopToBottom(tree)) {
            // The root has no branch above it, and its parent entry must not be used as an index
            // below.
            if (node == tree.root()) {
                continue;
            }
            const std::array<double, 2> change = alignedChangeAt(column, tree, node);
            csv << csvField(nodeName(input, tree.parent[static_cast<std::size_t>(node)])) << ','
                << csvField(nodeName(input, node)) << ',' << column.penaltyFactor << ','
                << penaltyStagesField(change[kOnsetSide]) << ',' << penaltyStagesField(change[kOffsetSide])
                << ',' << csvField(changeKind(column.branchChange[static_cast<std::size_t>(node)]))
                << kPenaltiesRecordEnd;
        }
    }
}

} // namespace vorlan
