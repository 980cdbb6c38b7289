// The tree drawn for the results page: each branch in two halves, the first coloured by its
// onset change and the second by its offset change, labelled with both.
#include "core/text_format.h"
#include "report/html_text.h"
#include "report/report_nodes.h"
#include "report/report_sections.h"
#include "report/report_svg.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vorlan {

namespace {

constexpr double kTreeTop = 24.0;
constexpr double kLeft = 24.0;
constexpr double kNodeRadius = 11.0;
constexpr double kChangeFont = 12.0;
constexpr double kSupportFont = 10.5;
constexpr double kTreeNameFont = 13.0;

struct TreeLayout {
    std::vector<double> x; // per node
    std::vector<double> y;
    double width = 0.0;
    double height = 0.0;
};

bool hasChange(const ReportInput& input, int node) {
    const std::array<double, 2> change = alignedChange(input, node);
    const std::array<int, 2>& steps = input.branchChange[static_cast<std::size_t>(node)];
    return change[0] != 0.0 || change[1] != 0.0 || steps[0] != 0 || steps[1] != 0;
}

std::string changeText(const ReportInput& input, int node) {
    const std::array<double, 2> change = alignedChange(input, node);
    return signedStages(change[0]) + " | " + signedStages(change[1]);
}

bool supportShown(const ReportInput& input) {
    return input.support.decay || input.support.resampling;
}

std::string supportText(const ReportInput& input, int node) {
    std::string text;
    if (input.support.decay) {
        text += "decay " + sideValues(input, node, input.support.decayValue, "%.1f");
    }
    if (input.support.resampling) {
        text += (text.empty() ? "" : "  ") + std::string("support ") +
                sideValues(input, node, input.support.supportPercent, "%.0f%%");
    }
    return text;
}

// A branch must be long enough for the widest label written along it.
double columnWidth(const ReportInput& input) {
    double widest = 60.0;
    for (int node = 0; node < input.tree.nodeCount; ++node) {
        if (node == input.tree.root() || !hasChange(input, node)) {
            continue;
        }
        widest = std::max(widest, textWidth(changeText(input, node), kChangeFont));
        if (supportShown(input)) {
            widest = std::max(widest, textWidth(supportText(input, node), kSupportFont));
        }
    }
    return widest + 2.0 * kNodeRadius + 16.0;
}

// Leaves one under another in drawing order; an internal node halfway between its children, at
// its depth from the root; every leaf in the last column.
TreeLayout layOut(const ReportInput& input) {
    const Tree& tree = input.tree;
    const std::size_t count = static_cast<std::size_t>(tree.nodeCount);
    const double rowHeight = supportShown(input) ? 44.0 : 36.0;
    const double column = columnWidth(input);
    TreeLayout layout;
    layout.x.assign(count, 0.0);
    layout.y.assign(count, 0.0);

    const std::vector<int> order = nodesTopToBottom(tree);
    std::vector<int> depth(count, 0);
    int deepest = 0;
    // Parents come before children when walking the bottom-up order backwards.
    for (auto it = tree.nodeOrder.rbegin(); it != tree.nodeOrder.rend(); ++it) {
        for (const int child : tree.children(*it)) {
            depth[static_cast<std::size_t>(child)] = depth[static_cast<std::size_t>(*it)] + 1;
            deepest = std::max(deepest, depth[static_cast<std::size_t>(child)]);
        }
    }
    int leafRow = 0;
    for (const int node : order) {
        if (tree.isTerminal(node)) {
            layout.y[static_cast<std::size_t>(node)] = kTreeTop + rowHeight * (leafRow++ + 0.5);
            layout.x[static_cast<std::size_t>(node)] = kLeft + kNodeRadius + column * deepest;
        } else {
            layout.x[static_cast<std::size_t>(node)] =
                kLeft + kNodeRadius + column * depth[static_cast<std::size_t>(node)];
        }
    }
    for (const int node : tree.nodeOrder) {
        const std::array<int, 2> children = tree.children(node);
        layout.y[static_cast<std::size_t>(node)] = (layout.y[static_cast<std::size_t>(children[0])] +
                                                    layout.y[static_cast<std::size_t>(children[1])]) /
                                                   2.0;
    }
    double widestName = 0.0;
    for (int species = 0; species < tree.terminalCount; ++species) {
        widestName = std::max(widestName, textWidth(nodeName(input, species), kTreeNameFont));
    }
    layout.width = kLeft + kNodeRadius + column * deepest + 10.0 + widestName + 20.0;
    layout.height = kTreeTop + rowHeight * tree.terminalCount + 12.0;
    return layout;
}

double largestChange(const ReportInput& input) {
    double largest = 0.0;
    for (int node = 0; node < input.tree.nodeCount; ++node) {
        const std::array<double, 2> change = alignedChange(input, node);
        largest = std::max({largest, std::abs(change[0]), std::abs(change[1])});
    }
    return largest;
}

void writeBranch(std::ostream& svg, const ReportInput& input, const TreeLayout& layout, int node,
                 double largest) {
    const std::size_t n = static_cast<std::size_t>(node);
    const std::size_t p = static_cast<std::size_t>(input.tree.parent[n]);
    const double from = layout.x[p];
    const double to = layout.x[n] - (input.tree.isTerminal(node) ? 0.0 : kNodeRadius);
    const double middle = (from + to) / 2.0;
    const double y = layout.y[n];
    const std::array<double, 2> change = alignedChange(input, node);
    const std::string title = escapeHtml(nodeName(input, node)) + ": onset " + signedStages(change[0]) +
                              ", offset " + signedStages(change[1]) + " aligned stages";
    svg << "<g><title>" << title << "</title>\n";
    svg << "<line x1=\"" << svgNumber(from) << "\" y1=\"" << svgNumber(y) << "\" x2=\"" << svgNumber(middle)
        << "\" y2=\"" << svgNumber(y) << "\" stroke=\"" << changeColour(change[0], largest)
        << "\" stroke-width=\"7\"/>\n";
    svg << "<line x1=\"" << svgNumber(middle) << "\" y1=\"" << svgNumber(y) << "\" x2=\"" << svgNumber(to)
        << "\" y2=\"" << svgNumber(y) << "\" stroke=\"" << changeColour(change[1], largest)
        << "\" stroke-width=\"7\"/>\n";
    svg << "<line x1=\"" << svgNumber(middle) << "\" y1=\"" << svgNumber(y - 5.0) << "\" x2=\""
        << svgNumber(middle) << "\" y2=\"" << svgNumber(y + 5.0)
        << "\" stroke=\"white\" stroke-width=\"1.5\"/>\n";
    const double labelCentre = (from + kNodeRadius + to) / 2.0;
    if (hasChange(input, node)) {
        svg << "<text x=\"" << svgNumber(labelCentre) << "\" y=\"" << svgNumber(y - 8.0)
            << "\" text-anchor=\"middle\" font-size=\"" << kChangeFont << "\" font-weight=\"bold\">"
            << changeText(input, node) << "</text>\n";
        if (supportShown(input)) {
            svg << "<text x=\"" << svgNumber(labelCentre) << "\" y=\"" << svgNumber(y + 17.0)
                << "\" text-anchor=\"middle\" font-size=\"" << kSupportFont << "\" fill=\"#444\">"
                << supportText(input, node) << "</text>\n";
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
            << kTreeNameFont << "\" font-style=\"italic\">" << escapeHtml(nodeName(input, node))
            << "</text>\n";
        return;
    }
    const std::array<int, 2> children = input.tree.children(node);
    svg << "<line x1=\"" << svgNumber(x) << "\" y1=\""
        << svgNumber(layout.y[static_cast<std::size_t>(children[0])]) << "\" x2=\"" << svgNumber(x)
        << "\" y2=\"" << svgNumber(layout.y[static_cast<std::size_t>(children[1])])
        << "\" stroke=\"#777\" stroke-width=\"2\"/>\n";
    svg << "<g><title>" << escapeHtml(nodeName(input, node)) << "</title><circle cx=\"" << svgNumber(x)
        << "\" cy=\"" << svgNumber(y) << "\" r=\"" << kNodeRadius
        << "\" fill=\"white\" stroke=\"#555\" stroke-width=\"1.5\"/>"
        << "<text x=\"" << svgNumber(x) << "\" y=\"" << svgNumber(y + 3.5)
        << "\" text-anchor=\"middle\" font-size=\"" << (input.reconstruction.nodeToTnt[n] >= 100 ? 8 : 10)
        << "\">" << input.reconstruction.nodeToTnt[n] << "</text></g>\n";
}

// The scale of colours, one swatch per whole change, and a sample branch read left to right.
void writeLegend(std::ostream& page, double largest) {
    const int reach = std::max(1, static_cast<int>(std::lround(largest)));
    // Every whole change when there are few; seven evenly spread ones, both ends included, otherwise.
    std::vector<int> values;
    const int parts = reach <= 6 ? reach : 3;
    for (int k = -parts; k <= parts; ++k) {
        values.push_back(static_cast<int>(std::lround(static_cast<double>(reach) * k / parts)));
    }
    const double swatch = 34.0;
    const double scaleLeft = 260.0;
    const double width = scaleLeft + swatch * static_cast<double>(values.size()) + 90.0;
    page << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << svgNumber(width)
         << "\" height=\"62\" viewBox=\"0 0 " << svgNumber(width)
         << " 62\" role=\"img\" aria-label=\"Legend of the tree colours\">\n";
    page
        << "<line x1=\"10\" y1=\"30\" x2=\"200\" y2=\"30\" stroke=\"#888\" stroke-width=\"7\"/>"
        << "<line x1=\"105\" y1=\"25\" x2=\"105\" y2=\"35\" stroke=\"white\" stroke-width=\"1.5\"/>\n"
        << "<text x=\"57\" y=\"20\" text-anchor=\"middle\" font-size=\"12\">onset change</text>"
        << "<text x=\"152\" y=\"20\" text-anchor=\"middle\" font-size=\"12\">offset change</text>"
        << "<text x=\"105\" y=\"52\" text-anchor=\"middle\" font-size=\"11\" fill=\"#444\">the two halves of "
           "a branch</text>\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double x = scaleLeft + swatch * static_cast<double>(i);
        page << "<rect x=\"" << svgNumber(x) << "\" y=\"22\" width=\"" << svgNumber(swatch - 2.0)
             << "\" height=\"14\" fill=\"" << changeColour(values[i], largest) << "\"/><text x=\""
             << svgNumber(x + swatch / 2.0 - 1.0) << "\" y=\"50\" text-anchor=\"middle\" font-size=\"11\">"
             << signedStages(values[i]) << "</text>\n";
    }
    page << "<text x=\"" << svgNumber(scaleLeft) << "\" y=\"14\" font-size=\"12\">earlier</text><text x=\""
         << svgNumber(scaleLeft + swatch * static_cast<double>(values.size()) - 2.0)
         << "\" y=\"14\" text-anchor=\"end\" font-size=\"12\">later</text>"
         << "<text x=\"" << svgNumber(scaleLeft + swatch * static_cast<double>(values.size()) + 6.0)
         << "\" y=\"33\" font-size=\"11\" fill=\"#444\">aligned</text><text x=\""
         << svgNumber(scaleLeft + swatch * static_cast<double>(values.size()) + 6.0)
         << "\" y=\"46\" font-size=\"11\" fill=\"#444\">stages</text>\n</svg>\n";
}

} // namespace

void writeTreeSection(std::ostream& page, const ReportInput& input) {
    const TreeLayout layout = layOut(input);
    const double largest = largestChange(input);
    page << "<section id=\"tree\">\n<h2>2. The tree and the changes in timing</h2>\n<figure>\n";
    writeLegend(page, largest);
    page << "<div class=\"scroll\"><svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
         << svgNumber(layout.width) << "\" height=\"" << svgNumber(layout.height) << "\" viewBox=\"0 0 "
         << svgNumber(layout.width) << " " << svgNumber(layout.height)
         << "\" role=\"img\" aria-label=\"The species tree coloured by the changes in "
         << "timing on its branches\">\n";
    for (int node = 0; node < input.tree.nodeCount; ++node) {
        if (node != input.tree.root()) {
            writeBranch(page, input, layout, node, largest);
        }
    }
    for (int node = 0; node < input.tree.nodeCount; ++node) {
        writeNode(page, input, layout, node);
    }
    page << "</svg></div>\n<figcaption>Each branch shows how the ontogeny of the node below it differs from "
            "its "
            "parent's: the first half of the branch is coloured by the change at the onset (start of the "
            "ontogeny), the second half by the change at the offset (end), in aligned stages, and the label "
            "reads "
            "<b>onset | offset</b>.";
    if (supportShown(input)) {
        page << " Below a changed branch: its decay value and resampling support, onset|offset.";
    }
    page << " Internal nodes carry TNT's numbers, as in the trajectory files (IntNod<i>n</i>).</figcaption>\n"
            "</figure>\n</section>\n";
}

} // namespace vorlan
