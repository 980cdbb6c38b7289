// The tree drawn for the results page: each branch in two halves, the first coloured by its
// onset change and the second by its offset change, labelled with both. The drawing is laid out
// for the page's column and scales with it, so tip names stay inside the page; how firmly a change
// is supported shows in the line style of its half.
#include "core/text_format.h"
#include "report/branch_terms.h"
#include "report/figure_svg.h"
#include "report/html_text.h"
#include "report/report_nodes.h"
#include "report/report_sections.h"
#include "report/report_svg.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

namespace {

// All coordinates are in the units of the SVG's view box. This margin is measured inside the group
// that writeTreeSection moves down by kLegendHeight, so the first row starts 24 + 62 = 86 below
// the top of the drawing.
constexpr double kTreeTop = 24.0;
constexpr double kLeft = 24.0;
constexpr double kNodeRadius = 11.0;
constexpr double kChangeFont = 12.0;
// The font sizes both measure the text in layOut and narrowestColumn and go into the font-size
// attributes, so changing one here keeps the reserved room and the drawn text in step.
constexpr double kSupportFont = 10.5;
constexpr double kSupportLine = 12.5;
constexpr double kTreeNameFont = 13.0;
// The legend's lowest baselines lie at 52, so the band leaves 10 for descenders; a further line in
// the legend needs a higher value here.
constexpr double kLegendHeight = 62.0;

// Positions before the legend's shift: height leaves out kLegendHeight, which writeTreeSection
// adds to the view box. For an internal node x and y are the centre of its circle, for a tip the
// end of its branch.
struct TreeLayout {
    std::vector<double> x; // per node
    std::vector<double> y;
    double width = 0.0;
    double height = 0.0;
};

// The aligned change and the coded step are tested separately, so a branch counts as changed when
// either is non-zero on either side. The same test decides which branches are measured, labelled
// and considered for the note in the caption, and these must agree, or a label could be drawn that
// no column was widened for.
bool hasChange(const ReportInput& input, int node) {
    const std::array<double, 2> change = alignedChange(input, node);
    const std::array<int, 2>& steps = input.branchChange[static_cast<std::size_t>(node)];
    return change[0] != 0.0 || change[1] != 0.0 || steps[0] != 0 || steps[1] != 0;
}

// A species' name at its leaf, marked when it was sampled narrowly: its branch's change may come from
// the ages collected, and the tree is where that change is read first.
std::string leafName(const ReportInput& input, int species) {
    // Both the measuring in layOut and the drawing in writeNode go through here, so the mark is
    // included in the reserved width. The name is returned unescaped; the writer escapes it.
    std::string name = nodeName(input, species);
    if (isNarrowlySampled(input, species)) {
        name += ' ';
        name += kNarrowSamplingMark;
    }
    return name;
}

std::string changeText(const ReportInput& input, int node) {
    const std::array<double, 2> change = alignedChange(input, node);
    return signedStages(change[0]) + " | " + signedStages(change[1]);
}

// The lines written under a changed branch: its decay values, its resampling support, marked
// when the clade below rests on a species that resampling never varies.
std::vector<std::string> supportLines(const ReportInput& input, int node,
                                      const std::vector<bool>& unresampled) {
    // The number of lines depends only on the two support switches, never on the node, and must
    // equal supportLineCount, which sets the height of every row.
    std::vector<std::string> lines;
    if (input.support.decay) {
        lines.push_back("decay " + sideValues(input, node, input.support.decayValue, "%.1f"));
    }
    if (input.support.resampling) {
        const bool marked = unresampled[static_cast<std::size_t>(node)];
        std::string line = "support ";
        // The text is a printf-style format, where the doubled percent sign prints a single one
        // after each value.
        line.append(sideValues(input, node, input.support.supportPercent, "%.0f%%"));
        if (marked) {
            line.append(" ").append(kNeverResampledMark);
        }
        lines.push_back(line);
    }
    return lines;
}

std::size_t supportLineCount(const ReportInput& input) {
    return (input.support.decay ? 1u : 0u) + (input.support.resampling ? 1u : 0u);
}

bool anyChangedAndMarked(const ReportInput& input, const std::vector<bool>& unresampled) {
    // The root is passed over because no branch leads to it, so a mark there would never be drawn.
    // A marked branch without a change has no support lines either and does not count.
    for (int node = 0; node < input.tree.nodeCount; ++node) {
        if (node != input.tree.root() && unresampled[static_cast<std::size_t>(node)] &&
            hasChange(input, node)) {
            return true;
        }
    }
    return false;
}

// A branch must be long enough for the widest label written along it.
double narrowestColumn(const ReportInput& input, const std::vector<bool>& unresampled) {
    // The floor keeps branches visible in a tree without any change: 60 + 22 + 16 gives a column
    // of 98.
    double widest = 60.0;
    for (int node = 0; node < input.tree.nodeCount; ++node) {
        if (node == input.tree.root() || !hasChange(input, node)) {
            continue;
        }
        widest = std::max(widest, textWidth(changeText(input, node), kChangeFont));
        for (const std::string& line : supportLines(input, node, unresampled)) {
            widest = std::max(widest, textWidth(line, kSupportFont));
        }
    }
    // The label sits between two node circles, so a radius is lost at each end; the 16 leaves 8
    // free on either side of the widest text.
    return widest + 2.0 * kNodeRadius + 16.0;
}

// Leaves one under another in drawing order; an internal node halfway between its children, at
// its depth from the root; every leaf in the last column. The columns share what the page's
// column leaves beside the tip names; a tree too deep for it is drawn wider and shrinks with the
// page.
TreeLayout layOut(const ReportInput& input, const std::vector<bool>& unresampled) {
    const Tree& tree = input.tree;
    const std::size_t count = static_cast<std::size_t>(tree.nodeCount);
    // A row is 36 high without support lines, 48.5 with one kind and 61 with both, the same for
    // every tip whether or not its branch has a label.
    const double rowHeight = 36.0 + kSupportLine * static_cast<double>(supportLineCount(input));
    TreeLayout layout;
    layout.x.assign(count, 0.0);
    layout.y.assign(count, 0.0);

    std::vector<int> depth(count, 0);
    // Starting at 1 keeps the division by deepest below valid even when no node has children.
    int deepest = 1;
    // Parents come before children when walking the bottom-up order backwards.
    for (auto it = tree.nodeOrder.rbegin(); it != tree.nodeOrder.rend(); ++it) {
        for (const int child : tree.children(*it)) {
            depth[static_cast<std::size_t>(child)] = depth[static_cast<std::size_t>(*it)] + 1;
            deepest = std::max(deepest, depth[static_cast<std::size_t>(child)]);
        }
    }
    double widestName = 0.0;
    for (int species = 0; species < tree.terminalCount; ++species) {
        widestName = std::max(widestName, textWidth(leafName(input, species), kTreeNameFont));
    }
    // writeNode starts a name 8 to the right of its tip, so the 30 added here leaves 22 beyond the
    // widest name.
    const double names = 10.0 + widestName + 20.0;
    // Long names or a deep tree can make this small or even negative; the maximum below then falls
    // back on the narrowest column that fits the labels. When room wins, the width computed at the
    // end comes out at exactly kFigureWidth.
    const double room = (kFigureWidth - kLeft - kNodeRadius - names) / deepest;
    const double column = std::max(narrowestColumn(input, unresampled), room);

    int leafRow = 0;
    // Tips take their rows in the order met here. With rows 36 high the first lies at 24 + 18 = 42
    // and the second at 78; a parent of these two is then placed at 60.
    for (const int node : nodesTopToBottom(tree)) {
        const std::size_t n = static_cast<std::size_t>(node);
        layout.x[n] = kLeft + kNodeRadius + column * (tree.isTerminal(node) ? deepest : depth[n]);
        if (tree.isTerminal(node)) {
            layout.y[n] = kTreeTop + rowHeight * (leafRow++ + 0.5);
        }
    }
    // Runs after the tips have their rows and relies on nodeOrder listing children before parents,
    // since each step reads two heights that must already be final. It overwrites y for every node
    // listed, so the list must hold internal nodes only.
    for (const int node : tree.nodeOrder) {
        const std::array<int, 2> children = tree.children(node);
        layout.y[static_cast<std::size_t>(node)] = (layout.y[static_cast<std::size_t>(children[0])] +
                                                    layout.y[static_cast<std::size_t>(children[1])]) /
                                                   2.0;
    }
    layout.width = kLeft + kNodeRadius + column * deepest + names;
    layout.height = kTreeTop + rowHeight * tree.terminalCount + 12.0;
    return layout;
}

// The size of the biggest change in either direction, 0 when nothing changed. Branches and legend
// swatches are all coloured against this one value, which makes their colours comparable.
double largestChange(const ReportInput& input) {
    double largest = 0.0;
    for (int node = 0; node < input.tree.nodeCount; ++node) {
        const std::array<double, 2> change = alignedChange(input, node);
        largest = std::max({largest, std::abs(change[0]), std::abs(change[1])});
    }
    return largest;
}

// How a half branch is drawn for the resampling support of its change: solid when most
// replicates find it, dashed for some, dotted and faint for few.
struct SupportStyle {
    // Empty dashes mean a plain solid line: the writers then leave out the opacity and the round
    // caps as well.
    const char* dashes;
    const char* opacity;
    const char* words;
};

constexpr SupportStyle kFirmSupport{"", "1", "support 70% or more"};
// Round caps on a stroke 7 wide add 3.5 to each end of a dash, so 7,12 shows as dashes 14 long
// with gaps of 5.
constexpr SupportStyle kPartSupport{"7,12", "0.8", "support 40% to 69%"};
// A dash of 0.1 is almost nothing but its two caps, which makes a round dot about 7 across; the
// gap of 11 shrinks to 4 in the same way.
constexpr SupportStyle kWeakSupport{"0.1,11", "0.6", "support below 40%"};

SupportStyle supportStyle(const ReportInput& input, int node, int side) {
    const std::size_t n = static_cast<std::size_t>(node);
    const std::size_t s = static_cast<std::size_t>(side);
    // A half without resampling, without a coded step or without a support value is drawn solid,
    // so a solid line alone does not prove high support. The size check comes last but still
    // before the first read of supportPercent.
    if (!input.support.resampling || input.branchChange[n][s] == 0 ||
        n >= input.support.supportPercent.size()) {
        return kFirmSupport;
    }
    const double percent = input.support.supportPercent[n][s];
    // The lower bounds belong to the firmer class: 70 is solid, 40 is dashed and 39.9 is dotted.
    if (percent >= 70.0) {
        return kFirmSupport;
    }
    return percent >= 40.0 ? kPartSupport : kWeakSupport;
}

// What one half of a branch says when the pointer rests on it.
std::string halfTitle(const ReportInput& input, int node, int side) {
    const std::size_t n = static_cast<std::size_t>(node);
    const std::size_t s = static_cast<std::size_t>(side);
    const double change = alignedChange(input, node)[s];
    std::string title = escapeHtml(nodeName(input, node)) + (side == kOnsetSide ? ": onset " : ": offset ");
    // Only a half with neither an aligned change nor a coded step is called unchanged; one with a
    // coded step alone goes on to report its term and support.
    if (change == 0.0 && input.branchChange[n][s] == 0) {
        return title + "unchanged";
    }
    title += signedStages(change) + " aligned stages";
    const int coded = input.branchChange[n][s];
    // The term follows the coded step, not the aligned size printed before it; when there is none
    // the whole bracket is left out.
    const std::string_view term = heterochronyTerm(side, coded);
    if (!term.empty()) {
        title.append(" (").append(term).append(isPeramorphic(side, coded) ? ", peramorphic)"
                                                                          : ", paedomorphic)");
    }
    if (input.support.resampling && n < input.support.supportPercent.size()) {
        title += formatText(", support %.0f%%", input.support.supportPercent[n][s]);
    }
    if (input.support.decay && n < input.support.decayValue.size()) {
        title += formatText(", decay %.1f", input.support.decayValue[n][s]);
    }
    return title;
}

// Draws one horizontal half from `from` to `to`. The title is nested inside the line element,
// which is what makes a browser show it as that half's tooltip.
void writeHalf(std::ostream& svg, const ReportInput& input, int node, int side, double from, double to,
               double y, double largest) {
    const SupportStyle style = supportStyle(input, node, side);
    const double change = alignedChange(input, node)[static_cast<std::size_t>(side)];
    svg << "<line x1=\"" << svgNumber(from) << "\" y1=\"" << svgNumber(y) << "\" x2=\"" << svgNumber(to)
        << "\" y2=\"" << svgNumber(y) << "\" stroke=\"" << changeColour(change, largest)
        << "\" stroke-width=\"7\"";
    if (*style.dashes != '\0') {
        svg << " stroke-dasharray=\"" << style.dashes << "\" stroke-linecap=\"round\" opacity=\""
            << style.opacity << "\"";
    }
    svg << "><title>" << halfTitle(input, node, side) << "</title></line>\n";
}

// Not to be called for the root, because the parent is used as an index at once. The branch runs
// level at its own node's height; the upright joining it to its sibling is drawn by the parent in
// writeNode.
void writeBranch(std::ostream& svg, const ReportInput& input, const TreeLayout& layout, int node,
                 double largest, const std::vector<bool>& unresampled) {
    const std::size_t n = static_cast<std::size_t>(node);
    const std::size_t p = static_cast<std::size_t>(input.tree.parent[n]);
    // The line starts at the centre of the parent's circle, whose white fill covers the first 11
    // units later, but ends at the edge of an internal child's circle. With a parent at 35 and an
    // internal child at 133 it runs to 122, and the halves meet at 78.5.
    const double from = layout.x[p];
    const double to = layout.x[n] - (input.tree.isTerminal(node) ? 0.0 : kNodeRadius);
    const double middle = (from + to) / 2.0;
    const double y = layout.y[n];
    svg << "<g>\n";
    writeHalf(svg, input, node, kOnsetSide, from, middle, y, largest);
    writeHalf(svg, input, node, kOffsetSide, middle, to, y, largest);
    // Written after both halves so that it lies on top of them; at 10 high it crosses the full
    // stroke width of 7.
    svg << "<line x1=\"" << svgNumber(middle) << "\" y1=\"" << svgNumber(y - 5.0) << "\" x2=\""
        << svgNumber(middle) << "\" y2=\"" << svgNumber(y + 5.0)
        << "\" stroke=\"white\" stroke-width=\"1.5\"/>\n";
    // Centred on the part left visible beside the parent's circle, not on the tick: in the example
    // above 84 instead of 78.5, with 76 units free for a label of 60.
    const double labelCentre = (from + kNodeRadius + to) / 2.0;
    if (hasChange(input, node)) {
        svg << "<text x=\"" << svgNumber(labelCentre) << "\" y=\"" << svgNumber(y - 8.0)
            << "\" text-anchor=\"middle\" font-size=\"" << kChangeFont << "\" font-weight=\"bold\">"
            << changeText(input, node) << "</text>\n";
        // Support lines stand at 17 and 29.5 below the branch. With both, rows are 61 apart, so
        // the next row's change label, 8 above its own branch, is still 53 below this one.
        double lineY = y + 17.0;
        for (const std::string& line : supportLines(input, node, unresampled)) {
            svg << "<text x=\"" << svgNumber(labelCentre) << "\" y=\"" << svgNumber(lineY)
                << "\" text-anchor=\"middle\" font-size=\"" << kSupportFont << "\" fill=\"#444\">" << line
                << "</text>\n";
            lineY += kSupportLine;
        }
    }
    svg << "</g>\n";
}

void writeNode(std::ostream& svg, const ReportInput& input, const TreeLayout& layout, int node) {
    const std::size_t n = static_cast<std::size_t>(node);
    const double x = layout.x[n];
    const double y = layout.y[n];
    if (input.tree.isTerminal(node)) {
        svg << "<text x=\"" << svgNumber(x + 8.0) << "\" y=\"" << svgNumber(y + 4.5) << "\" font-size=\""
            << kTreeNameFont << "\" font-style=\"italic\">" << escapeHtml(leafName(input, node))
            << "</text>\n";
        // A tip gets its name only; leaving here also keeps children() from being asked about a
        // node that has none.
        return;
    }
    const std::array<int, 2> children = input.tree.children(node);
    // The upright spans the heights of both children, and the node's own height is their midpoint,
    // so the circle written next sits in the middle and covers the line there.
    svg << "<line x1=\"" << svgNumber(x) << "\" y1=\""
        << svgNumber(layout.y[static_cast<std::size_t>(children[0])]) << "\" x2=\"" << svgNumber(x)
        << "\" y2=\"" << svgNumber(layout.y[static_cast<std::size_t>(children[1])])
        << "\" stroke=\"#777\" stroke-width=\"2\"/>\n";
    // The group lets the title answer for both circle and number. Numbers of three digits are set
    // at 8 instead of 10 to stay within the circle's width of 22.
    svg << "<g><title>" << escapeHtml(nodeName(input, node)) << "</title><circle cx=\"" << svgNumber(x)
        << "\" cy=\"" << svgNumber(y) << "\" r=\"" << kNodeRadius
        << "\" fill=\"white\" stroke=\"#555\" stroke-width=\"1.5\"/>"
        << "<text x=\"" << svgNumber(x) << "\" y=\"" << svgNumber(y + 3.5)
        << "\" text-anchor=\"middle\" font-size=\"" << (input.reconstruction.nodeToTnt[n] >= 100 ? 8 : 10)
        << "\">" << input.reconstruction.nodeToTnt[n] << "</text></g>\n";
}

// Three sample branches, one per line style of the support.
void writeSupportLegend(std::ostream& page, double left) {
    // The samples lie at 14, 31 and 48, with the last text baseline at 52, inside the legend's
    // band.
    double y = 14.0;
    for (const SupportStyle& style : {kFirmSupport, kPartSupport, kWeakSupport}) {
        page << "<line x1=\"" << svgNumber(left) << "\" y1=\"" << svgNumber(y) << "\" x2=\""
             << svgNumber(left + 46.0) << "\" y2=\"" << svgNumber(y)
             << "\" stroke=\"#7a5aa8\" stroke-width=\"7\"";
        if (*style.dashes != '\0') {
            page << " stroke-dasharray=\"" << style.dashes << "\" stroke-linecap=\"round\" opacity=\""
                 << style.opacity << "\"";
        }
        page << "/><text x=\"" << svgNumber(left + 54.0) << "\" y=\"" << svgNumber(y + 4.0)
             << "\" font-size=\"11\">" << style.words << "</text>\n";
        y += 17.0;
    }
}

// The scale of colours, one swatch per whole change, a sample branch read left to right and,
// with resampling, the line styles of the support: a band of kLegendHeight across the top of the
// drawing, so that the figure saved for a paper carries its key.
void writeLegend(std::ostream& page, double largest, bool withSupport) {
    // At least 1, so that a tree without changes still gets a scale from -1 to 1 and the division
    // by parts below is valid.
    const int reach = std::max(1, static_cast<int>(std::lround(largest)));
    // Every whole change when there are few; seven evenly spread ones, both ends included, otherwise.
    std::vector<int> values;
    // A reach of 2 gives the five swatches -2 to 2, and 6 gives the largest number, thirteen. A
    // reach of 10 gives -10, -7, -3, 0, 3, 7 and 10, rounded from steps of 3.33.
    const int parts = reach <= 6 ? reach : 3;
    for (int k = -parts; k <= parts; ++k) {
        values.push_back(static_cast<int>(std::lround(static_cast<double>(reach) * k / parts)));
    }
    const double swatch = 34.0;
    const double scaleLeft = 260.0;
    // Everything to the right moves with the number of swatches: thirteen end at 260 + 442 = 702,
    // which puts the support samples at 792 at the furthest.
    const double scaleRight = scaleLeft + swatch * static_cast<double>(values.size());
    const double supportLeft = scaleRight + 90.0;
    page << "<g class=\"legend\" aria-label=\"Legend of the tree\">\n";
    page
        << "<line x1=\"10\" y1=\"30\" x2=\"200\" y2=\"30\" stroke=\"#888\" stroke-width=\"7\"/>"
        << "<line x1=\"105\" y1=\"25\" x2=\"105\" y2=\"35\" stroke=\"white\" stroke-width=\"1.5\"/>\n"
        << "<text x=\"57\" y=\"20\" text-anchor=\"middle\" font-size=\"12\">onset change</text>"
        << "<text x=\"152\" y=\"20\" text-anchor=\"middle\" font-size=\"12\">offset change</text>"
        << "<text x=\"105\" y=\"52\" text-anchor=\"middle\" font-size=\"11\" fill=\"#444\">the two halves of "
           "a branch</text>\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double x = scaleLeft + swatch * static_cast<double>(i);
        // Coloured with the unrounded largest change, as the branches are, so a swatch matches a
        // branch with the same change. Each swatch is drawn 2 narrower than its step to leave a
        // gap.
        page << "<rect x=\"" << svgNumber(x) << "\" y=\"22\" width=\"" << svgNumber(swatch - 2.0)
             << "\" height=\"14\" fill=\"" << changeColour(values[i], largest) << "\"/><text x=\""
             << svgNumber(x + swatch / 2.0 - 1.0) << "\" y=\"50\" text-anchor=\"middle\" font-size=\"11\">"
             << signedStages(values[i]) << "</text>\n";
    }
    page << "<text x=\"" << svgNumber(scaleLeft) << "\" y=\"14\" font-size=\"12\">earlier</text><text x=\""
         << svgNumber(scaleRight - 2.0) << "\" y=\"14\" text-anchor=\"end\" font-size=\"12\">later</text>"
         << "<text x=\"" << svgNumber(scaleRight + 6.0)
         << "\" y=\"33\" font-size=\"11\" fill=\"#444\">aligned</text><text x=\""
         << svgNumber(scaleRight + 6.0) << "\" y=\"46\" font-size=\"11\" fill=\"#444\">stages</text>\n";
    if (withSupport) {
        writeSupportLegend(page, supportLeft);
    }
    page << "</g>\n";
}

} // namespace

void writeTreeSection(std::ostream& page, const ReportInput& input, int number) {
    // Needed before the layout, since the mark it leads to widens a support line and so may widen
    // the columns.
    const std::vector<bool> unresampled = neverResampledClades(input);
    const TreeLayout layout = layOut(input, unresampled);
    const double largest = largestChange(input);
    page << "<section id=\"tree\">\n<h2>" << number
         << ". The tree and the changes in timing</h2>\n<figure>\n";
    // The drawing is collected apart from the page because writeFigureSvg takes it as one finished
    // text, together with a file name.
    std::ostringstream drawing;
    drawing << "<svg class=\"tree\" width=\"100%\" viewBox=\"0 0 " << svgNumber(layout.width) << " "
            << svgNumber(layout.height + kLegendHeight)
            << "\" role=\"img\" aria-label=\"The species tree coloured by the changes in "
            << "timing on its branches\">\n";
    writeLegend(drawing, largest, input.support.resampling);
    drawing << "<g transform=\"translate(0 " << svgNumber(kLegendHeight) << ")\">\n";
    // SVG paints in the order written, so all branches come before any node; otherwise a later
    // branch would run across its parent's circle and number.
    for (int node = 0; node < input.tree.nodeCount; ++node) {
        if (node != input.tree.root()) {
            writeBranch(drawing, input, layout, node, largest, unresampled);
        }
    }
    for (int node = 0; node < input.tree.nodeCount; ++node) {
        writeNode(drawing, input, layout, node);
    }
    drawing << "</g>\n</svg>\n";
    writeFigureSvg(page, drawing.str(), figureFileName(input.settings, "tree"));
    page << "<figcaption>Each branch shows how the ontogeny of the node below it differs from its "
            "parent's: the first half of the branch is coloured by the change at the onset (start of the "
            "ontogeny), the second half by the change at the offset (end), in aligned stages, and the label "
            "reads <b>onset | offset</b>.";
    // These sentences follow the same switches as the labels and line styles, so the caption
    // explains only what the figure can show.
    if (supportLineCount(input) > 0) {
        page << " Below a changed branch: its decay value and resampling support, onset|offset.";
    }
    if (input.support.resampling) {
        page << " The line style of a changed half shows its resampling support: solid when 70% of the "
                "replicates or more find the change, dashed from 40%, dotted below.";
    }
    // A mark appears only in the support line of a changed branch, so its explanation is left out
    // when no such branch carries one.
    if (input.support.resampling && anyChangedAndMarked(input, unresampled)) {
        page << " " << escapeHtml(neverResampledNote(input));
    }
    if (const std::string note = narrowSamplingNote(input); !note.empty()) {
        page << " " << escapeHtml(note);
    }
    page << " Rest the pointer on a half for its change and its heterochrony term. Internal nodes carry "
            "TNT's numbers, as in "
            "the trajectory files (IntNod<i>n</i>).</figcaption>\n"
            "</figure>\n</section>\n";
}

} // namespace vorlan
