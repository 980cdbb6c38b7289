// The ontogenies on the common axis of aligned stages: one row per node, from its onset to its
// offset, with the reconstructed ages at both ends. A stage is a cell of the axis, numbered at its
// centre as in the trajectory files; a node's marks sit on its first and last stage.
#include "core/text_format.h"
#include "report/figure_svg.h"
#include "report/html_text.h"
#include "report/report_nodes.h"
#include "report/report_sections.h"
#include "report/report_svg.h"
#include "report/trajectory_figure.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan {

namespace {

// Row height and top margin enter the layout twice: axisGeometry adds them up for the figure's
// height and writeOntogenySection for the bottom of the grid. Four rows give a bottom of 44 + 4 *
// 26 = 148, and the 58 below it make a height of 206.
constexpr double kOntogenyRowHeight = 26.0;
constexpr double kOntogenyTop = 44.0;
// The two font sizes serve both to measure text in axisGeometry and to draw it in writeRow. Were
// the two uses to differ, the margins would no longer match the names and ages set in them.
constexpr double kOntogenyNameFont = 13.0;
constexpr double kAgeFont = 11.0;
const char* const kSpeciesColour = "#2b5c8a";
const char* const kAncestorTrackColour = "#8a8a8a";

std::string ageText(double age) {
    return formatText("%.3f", age);
}

// The horizontal layout that grid and rows share. Each x along the axis follows from left and
// stage through xOf, so those two must be set before either conversion is used.
struct AxisGeometry {
    double left = 0.0;   // x of position 0
    double stage = 0.0;  // width of one aligned stage
    double right = 0.0;  // x of the last position
    double width = 0.0;  // of the whole figure
    double height = 0.0; // of the whole figure

    // Whole positions are cell borders: position k is the left edge of stage k, and position
    // alignedStageCount the right edge of the last cell. Marks therefore go through xOfStage,
    // which adds the half cell.
    double xOf(double position) const { return left + stage * position; }
    // The centre of aligned stage k's cell.
    double xOfStage(double k) const { return xOf(k + 0.5); }
};

// Measures the names and both ages of every row before anything is drawn, since the left margin
// and the total width depend on the widest of them.
AxisGeometry axisGeometry(const ReportInput& input, const std::vector<int>& rows) {
    double widestName = 0.0;
    double widestAge = 0.0;
    for (const int node : rows) {
        const std::size_t n = static_cast<std::size_t>(node);
        widestName = std::max(widestName, textWidth(nodeName(input, node), kOntogenyNameFont));
        widestAge = std::max({widestAge, textWidth(ageText(input.reconstruction.nodeOnsetAge[n]), kAgeFont),
                              textWidth(ageText(input.reconstruction.nodeOffsetAge[n]), kAgeFont)});
    }
    // At least one stage, so that the division below never has a zero divisor. With a count of
    // zero the axis still gets the width of one cell, while writeStageGrid, which is given the
    // count itself, draws no cell.
    const int stages = std::max(1, input.reconstruction.alignedStageCount);
    AxisGeometry axis;
    // From the left edge: 10 before the names, the widest name, a gap, the widest onset age, a
    // gap. A row starting at stage 0 has its mark at least 13 right of this edge (half the
    // narrowest cell), so its age, ending 11 before the mark, stays inside the margin.
    axis.left = 10.0 + widestName + 16.0 + widestAge + 16.0;
    // The stages share 720 units within limits: 20 stages get 36 each, 5 stages stop at 72 and
    // fill only 360, and 40 stages are held at 26, so the axis grows to 1040 rather than crowding
    // the stage numbers.
    axis.stage = std::clamp(720.0 / stages, 26.0, 72.0);
    axis.right = axis.xOf(stages);
    // An offset age starts 12 right of its mark, and the last possible mark lies at least 13 left
    // of axis.right, so the widest age and its two gaps fit beyond the axis.
    axis.width = axis.right + 16.0 + widestAge + 16.0;
    axis.height = kOntogenyTop + kOntogenyRowHeight * static_cast<double>(rows.size()) + 58.0;
    return axis;
}

// Must be written before the rows: SVG paints in document order, so the shaded cells would
// otherwise cover the tracks and marks.
void writeStageGrid(std::ostream& svg, const AxisGeometry& axis, int stages, double bottom) {
    for (int k = 0; k < stages; ++k) {
        // Every second cell is shaded, beginning with stage 1. The band starts 8 above the first
        // row, hence the 8 added to its height to make it end exactly at bottom.
        if (k % 2 == 1) {
            svg << "<rect x=\"" << svgNumber(axis.xOf(k)) << "\" y=\"" << svgNumber(kOntogenyTop - 8.0)
                << "\" width=\"" << svgNumber(axis.stage) << "\" height=\""
                << svgNumber(bottom - kOntogenyTop + 8.0) << "\" fill=\"#f2f2f2\"/>\n";
        }
        svg << "<text x=\"" << svgNumber(axis.xOf(k + 0.5)) << "\" y=\"" << svgNumber(kOntogenyTop - 14.0)
            << "\" text-anchor=\"middle\" font-size=\"11\" fill=\"#444\">" << k << "</text>\n";
    }
    // The ticks stand at the cell centres, under the stage numbers and in line with the marks, not
    // at the borders between cells.
    for (int k = 0; k < stages; ++k) {
        svg << "<line x1=\"" << svgNumber(axis.xOfStage(k)) << "\" y1=\"" << svgNumber(bottom) << "\" x2=\""
            << svgNumber(axis.xOfStage(k)) << "\" y2=\"" << svgNumber(bottom + 5.0)
            << "\" stroke=\"#444\" stroke-width=\"1\"/>\n";
    }
    svg << "<line x1=\"" << svgNumber(axis.left) << "\" y1=\"" << svgNumber(bottom) << "\" x2=\""
        << svgNumber(axis.right) << "\" y2=\"" << svgNumber(bottom)
        << "\" stroke=\"#444\" stroke-width=\"1\"/>\n";
    svg << "<text x=\"" << svgNumber((axis.left + axis.right) / 2.0) << "\" y=\"" << svgNumber(bottom + 24.0)
        << "\" text-anchor=\"middle\" font-size=\"13\">Aligned stage (common axis of all "
           "ontogenies)</text>\n";
}

// Draws one node's row around its centre line y. Name, track, marks and ages share one group, so
// the title written first in it applies to the whole row as its tooltip.
void writeRow(std::ostream& svg, const ReportInput& input, const AxisGeometry& axis, int node, double y) {
    const std::size_t n = static_cast<std::size_t>(node);
    const AncestralReconstruction& r = input.reconstruction;
    const bool species = input.tree.isTerminal(node);
    const char* colour = species ? kSpeciesColour : kAncestorTrackColour;
    // The node covers the stages from its onset position up to, not including, its offset position.
    const double firstStage = r.onsetPosition[n];
    // Onset 3 and offset 7 cover stages 3 to 6. With onset and offset both at 3 the subtraction
    // would give 2, a last stage before the first; the maximum keeps it at 3, and both marks then
    // fall on the same spot.
    const double lastStage = std::max(firstStage, r.offsetPosition[n] - 1.0);
    const double on = axis.xOfStage(firstStage);
    const double off = axis.xOfStage(lastStage);
    svg << "<g><title>" << escapeHtml(nodeName(input, node)) << ": aligned stages " << tickText(firstStage)
        << " to " << tickText(lastStage) << ", ages " << ageText(r.nodeOnsetAge[n]) << " to "
        << ageText(r.nodeOffsetAge[n]) << " (units of the data file)</title>\n";
    svg << "<text x=\"10\" y=\"" << svgNumber(y + 4.5) << "\" font-size=\"" << kOntogenyNameFont << "\""
        << (species ? " font-style=\"italic\"" : " fill=\"#555\"") << ">" << escapeHtml(nodeName(input, node))
        << "</text>\n";
    svg << "<line x1=\"" << svgNumber(on) << "\" y1=\"" << svgNumber(y) << "\" x2=\"" << svgNumber(off)
        << "\" y2=\"" << svgNumber(y) << "\" stroke=\"" << colour << "\" stroke-width=\"6\"/>\n";
    // Written after the track, so the white fill hides the line's end and the onset reads as an
    // open ring.
    svg << "<circle cx=\"" << svgNumber(on) << "\" cy=\"" << svgNumber(y)
        << "\" r=\"6\" fill=\"white\" stroke=\"" << colour << "\" stroke-width=\"2.5\"/>\n";
    // A square of side 12 centred on the offset and turned by 45 degrees about that centre. Its
    // corners reach about 8.5 from the centre, which is why the age beside it starts at 12.
    svg << "<rect x=\"" << svgNumber(off - 6.0) << "\" y=\"" << svgNumber(y - 6.0)
        << "\" width=\"12\" height=\"12\" fill=\"" << colour << "\" transform=\"rotate(45 " << svgNumber(off)
        << " " << svgNumber(y) << ")\"/>\n";
    svg << "<text x=\"" << svgNumber(on - 11.0) << "\" y=\"" << svgNumber(y + 4.0)
        << "\" text-anchor=\"end\" font-size=\"" << kAgeFont << "\" fill=\"#333\">"
        << ageText(r.nodeOnsetAge[n]) << "</text>\n";
    svg << "<text x=\"" << svgNumber(off + 12.0) << "\" y=\"" << svgNumber(y + 4.0) << "\" font-size=\""
        << kAgeFont << "\" fill=\"#333\">" << ageText(r.nodeOffsetAge[n]) << "</text>\n</g>\n";
}

} // namespace

void writeOntogenySection(std::ostream& page, const ReportInput& input, int number) {
    // One list gives both the measured rows and the drawn rows, so the height and the margins fit
    // what the loop below writes.
    const std::vector<int> rows = nodesTopToBottom(input.tree);
    const AxisGeometry axis = axisGeometry(input, rows);
    const double bottom = kOntogenyTop + kOntogenyRowHeight * static_cast<double>(rows.size());
    page << "<section id=\"ontogenies\">\n<h2>" << number
         << ". Ontogenies on the aligned axis</h2>\n<figure>\n";
    // The drawing is collected in a string of its own because writeFigureSvg takes the finished
    // SVG text together with a file name.
    std::ostringstream svg;
    svg << "<svg width=\"" << svgNumber(axis.width) << "\" height=\"" << svgNumber(axis.height)
        << "\" viewBox=\"0 0 " << svgNumber(axis.width) << " " << svgNumber(axis.height)
        << "\" role=\"img\" aria-label=\"Every node's ontogeny on the aligned stages\">\n";
    writeStageGrid(svg, axis, input.reconstruction.alignedStageCount, bottom);
    // y is the centre of a row, not its top: the first lies at 44 + 13 = 57, the next at 83.
    double y = kOntogenyTop + kOntogenyRowHeight / 2.0;
    for (const int node : rows) {
        writeRow(svg, input, axis, node, y);
        y += kOntogenyRowHeight;
    }
    svg << "</svg>\n";
    writeFigureSvg(page, svg.str(), figureFileName(input.settings, "ontogenies"));
    // The legend is HTML beside the figure and not part of the SVG string passed on above. Its
    // samples repeat the shapes of writeRow at a smaller size and take their colours from the same
    // constants.
    page << "<div class=\"legend\"><span><svg width=\"16\" "
            "height=\"14\"><circle cx=\"8\" cy=\"7\" r=\"5\" fill=\"white\" stroke=\""
         << kSpeciesColour
         << "\" stroke-width=\"2.5\"/></svg> onset</span><span><svg width=\"16\" height=\"14\"><rect x=\"4\" "
            "y=\"3\" "
            "width=\"8\" "
            "height=\"8\" fill=\""
         << kSpeciesColour
         << "\" transform=\"rotate(45 8 7)\"/></svg> offset</span><span><svg width=\"26\" "
            "height=\"14\"><line x1=\"2\" y1=\"7\" "
            "x2=\"24\" "
            "y2=\"7\" stroke=\""
         << kSpeciesColour
         << "\" stroke-width=\"6\"/></svg> species</span><span><svg width=\"26\" height=\"14\"><line "
            "x1=\"2\" y1=\"7\" "
            "x2=\"24\" "
            "y2=\"7\" stroke=\""
         << kAncestorTrackColour
         << "\" stroke-width=\"6\"/></svg> ancestor (internal node)</span></div>\n"
            "<figcaption>Rows follow the tree from top to bottom. Each node's onset and offset marks sit on "
            "its first and last aligned stage, the stages tagged _Onset and _Offset in the trajectory files; "
            "the numbers above the grid are those stages. The numbers at both ends are the mean ages at the "
            "onset and at the offset (reconstructed for the ancestors), as in the info table, in the unit "
            "of the ages in the data file: the data do not name it.</figcaption>\n</figure>\n";
    // The trajectory drawing belongs to this section too, so it has to be written before the
    // closing tag.
    writeTrajectoryDrawingFigure(page, input);
    page << "</section>\n";
}

} // namespace vorlan
