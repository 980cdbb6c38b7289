// The grid of the penalty factors tested (--penalties): one row per branch, top to bottom as the
// tree is drawn, one column per factor, each cell split into the onset and the offset change and
// coloured as the tree's halves are. A change that holds across the factors runs along its row; one
// found only without a penalty, or one that moves to the parent's branch as changes grow dearer,
// stands out.
#include "core/text_format.h"
#include "report/branch_terms.h"
#include "report/figure_svg.h"
#include "report/html_text.h"
#include "report/report_nodes.h"
#include "report/report_sections.h"
#include "report/report_svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan {

namespace {

constexpr double kHeaderHeight = 40.0;
constexpr double kRowHeight = 26.0;
// The step from one column to the next, gap included. Of the 92 units 88 belong to the cell, 44 to
// each half.
constexpr double kCellWidth = 92.0;
constexpr double kCellGap = 4.0;
constexpr double kNameFont = 12.0;
constexpr double kCellFont = 11.0;

// The largest change in either direction, at either end, over all factors. Scaling every cell by
// this one value makes equal changes look equal in every column; it is 0 when nothing changes.
double largestGridChange(const ReportInput& input) {
    double largest = 0.0;
    for (const PenaltyGridColumn& column : input.penaltyGrid.columns) {
        for (int node = 0; node < input.tree.nodeCount; ++node) {
            const std::array<double, 2> change = alignedChangeAt(column, input.tree, node);
            largest = std::max({largest, std::abs(change[0]), std::abs(change[1])});
        }
    }
    return largest;
}

// "Parent > child", the species in italics as on the tree, a narrowly sampled one marked as there.
std::string branchName(const ReportInput& input, int node) {
    // The node must not be the root, because its parent entry is used as an index. The result is
    // plain text: writeGrid measures it as it is, and whoever puts it into markup has to escape
    // it.
    std::string name = nodeName(input, input.tree.parent[static_cast<std::size_t>(node)]);
    name += " \u2192 ";
    name += nodeName(input, node);
    if (isNarrowlySampled(input, node)) {
        name += ' ';
        name += kNarrowSamplingMark;
    }
    return name;
}

// A run whose own factor is not among the columns matches none of them, and the grid then has no
// frame.
bool isRunFactor(const ReportInput& input, const PenaltyGridColumn& column) {
    return column.penaltyFactor == input.settings.penaltyFactor;
}

// Draws the cell of one branch at one factor, with x and y as its top left corner. The caller
// passes largest, so that the whole grid is not searched again for every cell.
void writeCell(std::ostream& svg, const ReportInput& input, const PenaltyGridColumn& column, int node,
               double x, double y, double largest) {
    const std::array<double, 2> change = alignedChangeAt(column, input.tree, node);
    const double half = (kCellWidth - kCellGap) / 2.0;
    // The tooltip states in words what the two halves show, including the zero changes that get no
    // number in the cell.
    const std::string title = escapeHtml(branchName(input, node)) +
                              formatText(", penalty factor %i: ", column.penaltyFactor) +
                              changeKind(column.branchChange[static_cast<std::size_t>(node)]) + " (onset " +
                              signedStages(change[kOnsetSide]) + ", offset " +
                              signedStages(change[kOffsetSide]) + " aligned stages)";
    svg << "<g><title>" << title << "</title>\n";
    // The side is both the index into the change array and the choice of half: onset on the left,
    // offset 44 further right. Each rectangle is one unit narrower than its half, which leaves a
    // thin line between the two.
    for (const int side : {kOnsetSide, kOffsetSide}) {
        const double value = change[static_cast<std::size_t>(side)];
        const double left = x + (side == kOnsetSide ? 0.0 : half);
        svg << "<rect x=\"" << svgNumber(left) << "\" y=\"" << svgNumber(y + 2.0) << "\" width=\""
            << svgNumber(half - 1.0) << "\" height=\"" << svgNumber(kRowHeight - 4.0) << "\" fill=\""
            << changeColour(value, largest) << "\"/>\n";
        // An unchanged half keeps its coloured rectangle but gets no number, so the numbers in the
        // grid mark only actual changes. Negative zero compares equal to zero and is left out as
        // well.
        if (value != 0.0) {
            svg << "<text x=\"" << svgNumber(left + half / 2.0) << "\" y=\""
                << svgNumber(y + kRowHeight / 2.0 + 4.0) << "\" text-anchor=\"middle\" font-size=\""
                << kCellFont << "\" fill=\"white\" font-weight=\"bold\">" << signedStages(value)
                << "</text>\n";
        }
    }
    svg << "</g>\n";
}

// Lays out the whole grid: it collects the branches, measures their names, then writes the column
// headings and finally the rows with their cells.
void writeGrid(std::ostream& page, const ReportInput& input) {
    std::vector<int> branches;
    for (const int node : nodesTopToBottom(input.tree)) {
        // A branch is identified by the node at its lower end, so the root is dropped here. This
        // also keeps it away from branchName, which looks up the parent.
        if (node != input.tree.root()) {
            branches.push_back(node);
        }
    }
    double widestName = 0.0;
    for (const int node : branches) {
        widestName = std::max(widestName, textWidth(branchName(input, node), kNameFont));
    }
    // The names are right-aligned to end 8 before the first column, so the widest one begins 8
    // from the left edge.
    const double left = widestName + 16.0;
    const std::vector<PenaltyGridColumn>& columns = input.penaltyGrid.columns;
    // Six factors, for instance, take 6 * 92 = 552 units beside the names, plus 8 at the right
    // edge, where the frame of a last column still fits.
    const double width = left + static_cast<double>(columns.size()) * kCellWidth + 8.0;
    const double height = kHeaderHeight + static_cast<double>(branches.size()) * kRowHeight + 8.0;
    const double largest = largestGridChange(input);
    // Only the width is given as an attribute. The style lets the grid shrink to a narrower page,
    // and the height follows from the proportions of the viewBox.
    page << "<svg class=\"penalty-grid\" width=\"" << svgNumber(width) << "\" viewBox=\"0 0 "
         << svgNumber(width) << " " << svgNumber(height)
         << "\" style=\"max-width: 100%; height: auto\" role=\"img\" aria-label=\"The changes in timing of "
            "every "
            "branch at every penalty factor\">\n";
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const double x = left + static_cast<double>(c) * kCellWidth;
        const bool own = isRunFactor(input, columns[c]);
        // The frame runs from 2 left of the column to 90 right of its start, just outside the 88
        // units of the cells and clear of the next column at 92. It has no fill and spans the
        // headings and all rows.
        if (own) {
            page << "<rect x=\"" << svgNumber(x - 2.0) << "\" y=\"2\" width=\"" << svgNumber(kCellWidth)
                 << "\" height=\"" << svgNumber(height - 4.0)
                 << "\" fill=\"none\" stroke=\"#222\" "
                    "stroke-width=\"1.5\"/>\n";
        }
        // Both heading lines are centred on the cell without its gap, at x + 44, where its two
        // halves meet.
        page << "<text x=\"" << svgNumber(x + (kCellWidth - kCellGap) / 2.0)
             << "\" y=\"18\" text-anchor=\"middle\" "
             << "font-size=\"12\"" << (own ? " font-weight=\"bold\"" : "") << ">"
             << formatText("-p %i", columns[c].penaltyFactor) << "</text>\n"
             << "<text x=\"" << svgNumber(x + (kCellWidth - kCellGap) / 2.0)
             << "\" y=\"33\" text-anchor=\"middle\" font-size=\"10\" fill=\"#555\">"
             << (own ? "this run" : "onset | offset") << "</text>\n";
    }
    // Rows follow the order of branches, so the first starts at 40, below the headings, and the
    // third at 40 + 2 * 26 = 92. Name and numbers share the baseline y + 17.
    for (std::size_t row = 0; row < branches.size(); ++row) {
        const int node = branches[row];
        const double y = kHeaderHeight + static_cast<double>(row) * kRowHeight;
        page << "<text x=\"" << svgNumber(left - 8.0) << "\" y=\"" << svgNumber(y + kRowHeight / 2.0 + 4.0)
             << "\" text-anchor=\"end\" font-size=\"" << kNameFont << "\""
             << (input.tree.isTerminal(node) ? " font-style=\"italic\"" : "") << ">"
             << escapeHtml(branchName(input, node)) << "</text>\n";
        for (std::size_t c = 0; c < columns.size(); ++c) {
            writeCell(page, input, columns[c], node, left + static_cast<double>(c) * kCellWidth, y, largest);
        }
    }
    page << "</svg>\n";
}

} // namespace

void writePenaltyGridSection(std::ostream& page, const ReportInput& input, int number) {
    page << "<section id=\"penalties\">\n<h2>" << number << ". Penalty factors</h2>\n<figure>\n";
    // The grid goes into a string first, since writeFigureSvg needs the complete SVG text along
    // with the name of the figure.
    std::ostringstream grid;
    writeGrid(grid, input);
    writeFigureSvg(page, grid.str(), figureFileName(input.settings, "penalties"));
    // The caption has to agree with the frame in the grid: a run set to kOriginalFrame is told
    // that no column is its own, any other that the framed column is. The output prefix is escaped
    // because it comes from the settings and lands in HTML.
    page
        << "<figcaption>The changes in timing of every branch (rows, top to bottom as the tree is "
           "drawn) found at every penalty factor from 0 to 5 (columns), on the same data: each cell's left "
           "half is the change at the onset, its right half the change at the offset, in aligned stages, "
           "coloured as the tree is (orange earlier, purple later, grey no change). A change found at "
           "every factor runs along its row; one found only at low factors rests on small differences in "
           "shape; one that moves from a branch to its parent's as the factor grows is placed on the tree by "
           "the penalty rather than by the data. "
        << (input.settings.penaltyFactor == kOriginalFrame
                ? "This run (-o) kept the original frame of comparison, with no change in timing, so no "
                  "column is its own."
                : "The framed column is this run's factor and shows its own result.")
        << " The same grid, for R or Python: <code>"
        << escapeHtml(input.settings.outputPrefix + "_penalties.csv") << "</code>.";
    // The note is added to the caption only when there is one; an empty note leaves no stray space
    // behind.
    if (const std::string note = narrowSamplingNote(input); !note.empty()) {
        page << " " << escapeHtml(note);
    }
    page << "</figcaption>\n</figure>\n</section>\n";
}

} // namespace vorlan
