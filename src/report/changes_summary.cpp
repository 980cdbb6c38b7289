/*
 * Prints one line per branch that changed in timing, then the paths of the results page and the
 * table. The lines are collected before anything is printed, because the heading above them gives
 * their number. Whether a side changed, and its term, come from branchChange, while the number
 * shown comes from alignedChange.
 */
#include "report/changes_summary.h"

#include "core/text_format.h"
#include "report/branch_terms.h"
#include "report/report_nodes.h"

#include <array>
#include <cstddef>
#include <vector>

namespace vorlan {

namespace {

// "offset +2 (hypermorphosis; support 85%, decay 0.6)": one side of a branch that changed.
std::string sideSummary(const ReportInput& input, int node, int side, double aligned) {
    const std::size_t n = static_cast<std::size_t>(node);
    const std::size_t p = static_cast<std::size_t>(side);
    // Adding 0.0 turns a negative zero into zero, so the sign printed is never that of -0. The
    // term is copied into a std::string because %s needs a terminated string, which a string_view
    // does not promise.
    std::string text = formatText("%s %+.0f (%s", side == kOnsetSide ? "onset" : "offset", aligned + 0.0,
                                  std::string(heterochronyTerm(side, input.branchChange[n][p])).c_str());
    const BranchSupport& support = input.support;
    // A node beyond the end of the table gets no support text instead of a read past the end; the
    // decay below is guarded the same way.
    if (support.resampling && n < support.supportPercent.size()) {
        text += formatText("; support %.0f%%", support.supportPercent[n][p]);
    }
    if (support.decay && n < support.decayValue.size()) {
        // The semicolon sets the figures off from the term, and a comma is used when resampling is
        // on: with decay alone the text reads "offset +2 (hypermorphosis; decay 0.6)".
        text += formatText("%s decay %.1f", support.resampling ? "," : ";", support.decayValue[n][p]);
    }
    return text + ")";
}

} // namespace

void writeChangesSummary(std::ostream& out, const ReportInput& input, const std::string& pagePath,
                         const std::string& tablePath) {
    const std::vector<bool> unresampled = neverResampledClades(input);
    std::vector<std::string> lines;
    for (const int node : nodesTopToBottom(input.tree)) {
        const std::size_t n = static_cast<std::size_t>(node);
        // The root has no branch above it, and skipping it here keeps its parent from being used
        // as an index below.
        if (node == input.tree.root() || (input.branchChange[n][0] == 0 && input.branchChange[n][1] == 0)) {
            continue;
        }
        const std::array<double, 2> aligned = alignedChange(input, node);
        std::string line = formatText("  %s to %s:", nodeName(input, input.tree.parent[n]).c_str(),
                                      nodeName(input, node).c_str());
        for (const int side : {kOnsetSide, kOffsetSide}) {
            if (input.branchChange[n][static_cast<std::size_t>(side)] != 0) {
                line += ' ';
                line += sideSummary(input, node, side, aligned[static_cast<std::size_t>(side)]);
            }
        }
        // Without resampling the line shows no support percentage, so there is nothing for this
        // remark to qualify.
        if (input.support.resampling && unresampled[n]) {
            line += " [rests on a species never resampled]";
        }
        lines.push_back(line);
    }
    if (lines.empty()) {
        printText(out, "\nNote: no branch changed in timing.");
    } else {
        printText(out, "\nNote: %zu branch%s changed in timing (changes in aligned stages):", lines.size(),
                  lines.size() == 1 ? "" : "es");
    }
    // The break comes before each line, so the last one stays open until the closing note, which
    // begins with a break of its own.
    for (const std::string& line : lines) {
        out << "\n" << line;
    }
    printText(out, "\nNote: results page %s, table of changes %s\n", pagePath.c_str(), tablePath.c_str());
    out.flush();
}

} // namespace vorlan
