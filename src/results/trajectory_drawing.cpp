#include "results/trajectory_drawing.h"

#include "core/markup_text.h"
#include "core/text_format.h"

#include <algorithm>
#include <string>

namespace vorlan {

namespace {

// The picture's proportions: a left margin wide enough for the longest species name, the
// aligned stages sharing what is left of 2000 units, one row of 45 units per node.
struct DrawingGeometry {
    int left = 0;       // x0
    int stageWidth = 0; // u
    int gridBottom = 0;
    double height = 0.0;

    double xOf(double position) const { return stageWidth * position + left; }
    static int rowOf(int node) { return 80 + 45 * node; }
};

DrawingGeometry geometryOf(const AncestralReconstruction& reconstruction, const Dataset& data,
                           int nodeCount) {
    std::size_t longestName = 5;
    for (const Species& species : data.species) {
        longestName = std::max(longestName, species.name.size());
    }
    DrawingGeometry geometry;
    geometry.left = 20 * static_cast<int>(longestName);
    geometry.stageWidth = (2000 - geometry.left) / reconstruction.alignedStageCount;
    geometry.gridBottom = 45 * nodeCount + 70;
    geometry.height = 50.0 * nodeCount + 300;
    return geometry;
}

void writeNodeLabel(std::ostream& svg, const AncestralReconstruction& reconstruction, const Dataset& data,
                    const Tree& tree, int node, int y) {
    if (tree.isTerminal(node)) {
        printText(
            svg,
            "\n<text x= \"5\" y=\"%i\" fill=\"black\"  font-size=\"30\" alignment-baseline=\"middle\"  "
            "font-style = \"italic\"   > %s   </text>",
            y, escapeMarkup(data.species[static_cast<std::size_t>(node)].name, MarkupQuotes::Kept).c_str());
    } else {
        printText(svg,
                  "\n<text x= \"5\" y=\"%i\" fill=\"black\"  font-size=\"30\" alignment-baseline=\"middle\"  "
                  "font-style = \"italic\"   > Node %i   </text>",
                  y, reconstruction.nodeToTnt[static_cast<std::size_t>(node)]);
    }
}

void writeHorizontalLine(std::ostream& svg, double from, double to, int y, int strokeWidth) {
    printText(
        svg,
        "\n<line x1 = \"%f\" y1 = \"%i\" x2 = \"%f\" y2 = \"%i\" stroke = \"black\" stroke-width = \"%i\"/>",
        from, y, to, y, strokeWidth);
}

// One row: the node's label, a bar over its ontogeny and a thick block centred on each end.
void writeNodeRow(std::ostream& svg, const AncestralReconstruction& reconstruction, const Dataset& data,
                  const Tree& tree, const DrawingGeometry& geometry, int node) {
    const int y = DrawingGeometry::rowOf(node);
    const double onsetX = geometry.xOf(reconstruction.onsetPosition[static_cast<std::size_t>(node)]);
    const double offsetX = geometry.xOf(reconstruction.offsetPosition[static_cast<std::size_t>(node)]);
    writeNodeLabel(svg, reconstruction, data, tree, node, y);
    writeHorizontalLine(svg, onsetX, offsetX, y, 6);
    writeHorizontalLine(svg, onsetX - 20, onsetX + 20, y, 20);
    // The offset block is written twice, as the drawing always has been; the second copy
    // lies exactly over the first.
    writeHorizontalLine(svg, offsetX - 20, offsetX + 20, y, 20);
    writeHorizontalLine(svg, offsetX - 20, offsetX + 20, y, 20);
}

void writeGridLine(std::ostream& svg, int x, int bottom, int strokeWidth) {
    printText(svg,
              "\n<line x1 = \"%i\" y1 = \"%i\" x2 = \"%i\" y2 = \"%i\" stroke-dasharray=\"15,5\" stroke = "
              "\"black\" stroke-width = \"%i\"/>",
              x, 40, x, bottom, strokeWidth);
}

// A dashed line at the left edge of every aligned stage, the stages within the span of the
// ontogenies numbered from 0, and a heavier line closing the last stage.
void writeStageGrid(std::ostream& svg, const AncestralReconstruction& reconstruction,
                    const DrawingGeometry& geometry, int nodeCount) {
    double smallestOnset = 99999.0;
    double largestOffset = -9999.0;
    for (int node = 0; node < nodeCount; ++node) {
        smallestOnset = std::min(smallestOnset, reconstruction.onsetPosition[static_cast<std::size_t>(node)]);
        largestOffset =
            std::max(largestOffset, reconstruction.offsetPosition[static_cast<std::size_t>(node)]);
    }
    int x = geometry.left;
    int stageNumber = 0;
    for (int k = 0; k < reconstruction.alignedStageCount; ++k) {
        writeGridLine(svg, x, geometry.gridBottom, 2);
        if (smallestOnset <= k && k < largestOffset) {
            printText(svg,
                      "\n<text x= \"%i\" y = \"%i\" font-size=\"30\" text-anchor=\"middle\" >  %i </text> ",
                      x + geometry.stageWidth / 2, 40, stageNumber);
            ++stageNumber;
        }
        x += geometry.stageWidth;
    }
    writeGridLine(svg, x, geometry.gridBottom, 3);
}

} // namespace

void writeTrajectoryDrawing(std::ostream& svg, const AncestralReconstruction& reconstruction,
                            const Dataset& data, const Tree& tree) {
    const int nodeCount = tree.nodeCount;
    const DrawingGeometry geometry = geometryOf(reconstruction, data, nodeCount);
    printText(svg, "<svg width=\"5001\" height=\"%f\" xmlns=\"http://www.w3.org/2000/svg\" >",
              geometry.height);
    for (int node = 0; node < nodeCount; ++node) {
        writeNodeRow(svg, reconstruction, data, tree, geometry, node);
    }
    writeStageGrid(svg, reconstruction, geometry, nodeCount);
    printText(svg, "\n</svg>");
}

} // namespace vorlan
