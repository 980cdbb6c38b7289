#include "report/changes_table.h"

#include "core/text_format.h"
#include "report/branch_terms.h"
#include "report/report_nodes.h"

#include <array>
#include <cstddef>
#include <vector>

namespace vorlan {

namespace {

// RFC 4180 ends every record, the last one too, with a carriage return and a line feed.
constexpr const char* kRecordEnd = "\r\n";

constexpr const char* kHeader = "parent,child,child_is_species,onset_change,offset_change,onset_label,"
                                "offset_label,kind,onset_term,offset_term,onset_decay,offset_decay,"
                                "onset_support,offset_support,never_resampled,narrow_sampling";

const char* logical(bool value) {
    return value ? "TRUE" : "FALSE";
}

// A whole number of aligned stages; adding 0.0 turns a negative zero into zero.
std::string stagesField(double change) {
    return formatText("%.0f", change + 0.0);
}

// The label "25%|-12%" of the tree drawings as its two percentages; both 0 for a branch without
// change, and a side written "?%" (a parent ontogeny of length 0) left empty.
std::array<std::string, 2> labelPercentages(const std::string& label) {
    const std::size_t bar = label.find('|');
    if (bar == std::string::npos) {
        return {"0", "0"};
    }
    std::array<std::string, 2> sides = {label.substr(0, bar), label.substr(bar + 1)};
    for (std::string& side : sides) {
        if (!side.empty() && side.back() == '%') {
            side.pop_back();
        }
        if (side == "?") {
            side.clear();
        }
    }
    return sides;
}

// A decay value or a support percentage of one side: empty when it was not computed or when
// that side of the branch did not change, as the page shows a dash there.
std::string supportField(const ReportInput& input, int node, int side, bool computed,
                         const std::vector<std::array<double, 2>>& table) {
    const std::size_t n = static_cast<std::size_t>(node);
    const std::size_t p = static_cast<std::size_t>(side);
    if (!computed || n >= table.size() || input.branchChange[n][p] == 0) {
        return "";
    }
    return formatText("%.1f", table[n][p] + 0.0);
}

} // namespace

void writeChangesTable(std::ostream& csv, const ReportInput& input) {
    csv << kHeader << kRecordEnd;
    const std::vector<bool> unresampled = neverResampledClades(input);
    const std::vector<bool> narrow = narrowlySampledBranches(input);
    const BranchSupport& support = input.support;
    for (const int node : nodesTopToBottom(input.tree)) {
        if (node == input.tree.root()) {
            continue;
        }
        const std::size_t n = static_cast<std::size_t>(node);
        const std::array<int, 2>& change = input.branchChange[n];
        const std::array<double, 2> aligned = alignedChange(input, node);
        const std::array<std::string, 2> label =
            labelPercentages(n < input.nodeLabels.size() ? input.nodeLabels[n] : std::string());
        const std::vector<std::string> fields = {
            csvField(nodeName(input, input.tree.parent[n])),
            csvField(nodeName(input, node)),
            logical(input.tree.isTerminal(node)),
            stagesField(aligned[kOnsetSide]),
            stagesField(aligned[kOffsetSide]),
            label[kOnsetSide],
            label[kOffsetSide],
            csvField(changeKind(change)),
            std::string(heterochronyTerm(kOnsetSide, change[kOnsetSide])),
            std::string(heterochronyTerm(kOffsetSide, change[kOffsetSide])),
            supportField(input, node, kOnsetSide, support.decay, support.decayValue),
            supportField(input, node, kOffsetSide, support.decay, support.decayValue),
            supportField(input, node, kOnsetSide, support.resampling, support.supportPercent),
            supportField(input, node, kOffsetSide, support.resampling, support.supportPercent),
            logical(unresampled[n]),
            logical(narrow[n]),
        };
        for (std::size_t i = 0; i < fields.size(); ++i) {
            csv << (i == 0 ? "" : ",") << fields[i];
        }
        csv << kRecordEnd;
    }
}

} // namespace vorlan
