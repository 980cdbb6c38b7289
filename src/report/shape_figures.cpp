// Each node's shape at its onset and at its offset, landmarks numbered; 3D shapes are laid flat
// on the two main axes of the mean shape.
#include "core/text_format.h"
#include "report/html_text.h"
#include "report/principal_components.h"
#include "report/report_nodes.h"
#include "report/report_sections.h"
#include "report/report_svg.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vorlan {

namespace {

constexpr double kPanel = 240.0;
constexpr double kNumberFont = 8.0;
constexpr double kPanelMargin = 14.0;
constexpr double kCaption = 18.0;

using FlatShape = std::vector<std::array<double, 2>>; // per landmark

// How configurations become flat pictures: 2D as they are, 3D on the main axes of the mean shape.
struct Projection {
    int dimensions = 2;
    std::array<double, 3> centre{};
    std::vector<std::vector<double>> axes; // two axes of three coordinates (3D only)

    FlatShape flatten(ConstConfiguration configuration) const {
        FlatShape flat;
        for (const Landmark& l : configuration) {
            if (dimensions != 3) {
                flat.push_back({l.x, l.y});
                continue;
            }
            const double p[3] = {l.x - centre[0], l.y - centre[1], l.z - centre[2]};
            std::array<double, 2> point{};
            for (std::size_t a = 0; a < 2 && a < axes.size(); ++a) {
                point[a] = p[0] * axes[a][0] + p[1] * axes[a][1] + p[2] * axes[a][2];
            }
            flat.push_back(point);
        }
        return flat;
    }
};

// The main axes of the mean shape are those of its landmarks as a cloud of points.
Projection projectionOf(const ReportInput& input, const TrajectoryConfigurations& all) {
    Projection projection;
    projection.dimensions = input.data.dimensionCount;
    if (projection.dimensions != 3 || all.node.empty()) {
        return projection;
    }
    const std::size_t variables = static_cast<std::size_t>(all.variableCount);
    std::vector<double> mean(variables, 0.0);
    for (std::size_t row = 0; row < all.node.size(); ++row) {
        for (std::size_t v = 0; v < variables; ++v) {
            mean[v] += all.values[row * variables + v];
        }
    }
    for (double& value : mean) {
        value /= static_cast<double>(all.node.size());
    }
    const PrincipalComponents landmarks = principalComponents(mean, 3, 2);
    projection.centre = {landmarks.mean[0], landmarks.mean[1], landmarks.mean[2]};
    projection.axes = landmarks.axes;
    return projection;
}

struct Frame {
    double xLow = 0.0, yHigh = 0.0, scale = 1.0;
    double px(double x) const { return kPanelMargin + (x - xLow) * scale; }
    double py(double y) const { return kPanelMargin + (yHigh - y) * scale; } // y grows upwards
};

// One frame for every panel, so that shapes compare in size and place; nothing when the shapes
// cannot be scaled to the panels.
std::optional<Frame> frameOf(const std::vector<FlatShape>& shapes) {
    double xLow = 0.0, xHigh = 0.0, yLow = 0.0, yHigh = 0.0;
    bool first = true;
    for (const FlatShape& shape : shapes) {
        for (const auto& point : shape) {
            if (!std::isfinite(point[0]) || !std::isfinite(point[1])) {
                return std::nullopt;
            }
            if (first) {
                xLow = xHigh = point[0];
                yLow = yHigh = point[1];
                first = false;
            }
            xLow = std::min(xLow, point[0]);
            xHigh = std::max(xHigh, point[0]);
            yLow = std::min(yLow, point[1]);
            yHigh = std::max(yHigh, point[1]);
        }
    }
    const double span = std::max(xHigh - xLow, yHigh - yLow);
    Frame frame;
    if (span != 0.0) {
        const std::optional<double> scale = figureScale(kPanel - 2.0 * kPanelMargin, span);
        if (!scale) {
            return std::nullopt;
        }
        frame.scale = *scale;
    }
    // Centre the picture in the square panel along its shorter side.
    frame.xLow = xLow - (span - (xHigh - xLow)) / 2.0;
    frame.yHigh = yHigh + (span - (yHigh - yLow)) / 2.0;
    return frame;
}

void writePanel(std::ostream& svg, const FlatShape& shape, const Frame& frame, double left,
                const std::string& caption) {
    svg << "<g transform=\"translate(" << svgNumber(left) << " 0)\">\n<rect x=\"0.5\" y=\"0.5\" width=\""
        << svgNumber(kPanel - 1.0) << "\" height=\"" << svgNumber(kPanel - 1.0)
        << "\" fill=\"#fbfbfb\" stroke=\"#ddd\"/>\n";
    LabelPlacer placer;
    for (const auto& point : shape) {
        const double x = frame.px(point[0]);
        const double y = frame.py(point[1]);
        placer.block({x - 2.0, y - 2.0, x + 2.0, y + 2.0});
        svg << "<circle cx=\"" << svgNumber(x) << "\" cy=\"" << svgNumber(y)
            << "\" r=\"2.4\" fill=\"#1f4e79\"/>";
    }
    svg << "\n";
    // Every landmark keeps its number: where all places around it are taken, the first one is used.
    for (std::size_t l = 0; l < shape.size(); ++l) {
        const double x = frame.px(shape[l][0]);
        const double y = frame.py(shape[l][1]);
        const std::string number = std::to_string(l + 1);
        const double w = textWidth(number, kNumberFont);
        const double h = kNumberFont;
        const std::vector<LabelPlacer::Box> candidates = {
            {x + 2.5, y - 2.0 - h, x + 2.5 + w, y - 2.0}, {x + 3.0, y - h / 2, x + 3.0 + w, y + h / 2},
            {x + 2.5, y + 2.0, x + 2.5 + w, y + 2.0 + h}, {x - 2.5 - w, y - 2.0 - h, x - 2.5, y - 2.0},
            {x - 3.0 - w, y - h / 2, x - 3.0, y + h / 2}, {x - 2.5 - w, y + 2.0, x - 2.5, y + 2.0 + h},
            {x - w / 2, y - 3.0 - h, x + w / 2, y - 3.0}, {x - w / 2, y + 3.0, x + w / 2, y + 3.0 + h}};
        LabelPlacer::Box box = candidates.front();
        placer.place(candidates, box);
        svg << "<text x=\"" << svgNumber(box.left) << "\" y=\"" << svgNumber(box.bottom - 1.5)
            << "\" font-size=\"" << kNumberFont << "\" fill=\"#a33\">" << number << "</text>";
    }
    svg << "\n";
    svg << "<text x=\"" << svgNumber(kPanel / 2.0) << "\" y=\"" << svgNumber(kPanel + 13.0)
        << "\" text-anchor=\"middle\" font-size=\"11\" fill=\"#444\">" << caption << "</text>\n</g>\n";
}

struct NodeShapes {
    int node = 0;
    int onsetStage = 0;
    int offsetStage = 0;
    FlatShape onset;
    FlatShape offset;
};

} // namespace

void writeShapeSection(std::ostream& page, const ReportInput& input) {
    const TrajectoryConfigurations all = trajectoryConfigurations(input);
    const Projection projection = projectionOf(input, all);
    std::vector<NodeShapes> nodes;
    std::vector<FlatShape> everyShape;
    for (const int node : nodesTopToBottom(input.tree)) {
        const std::vector<int> stages = trajectoryStages(input, node);
        if (stages.empty()) {
            continue;
        }
        NodeShapes shapes;
        shapes.node = node;
        shapes.onsetStage = stages.front();
        shapes.offsetStage = stages.back();
        shapes.onset = projection.flatten(input.reconstruction.nodeStage(node, stages.front()));
        shapes.offset = projection.flatten(input.reconstruction.nodeStage(node, stages.back()));
        everyShape.push_back(shapes.onset);
        everyShape.push_back(shapes.offset);
        nodes.push_back(std::move(shapes));
    }
    const std::optional<Frame> frame = frameOf(everyShape);

    page
        << "<section id=\"shapes\">\n<h2>5. Shapes at the onset and at the offset</h2>\n<p class=\"note\">"
        << (input.data.dimensionCount == 3 ? "The 3D configurations are projected on the two main axes of "
                                             "the mean shape of the trajectory "
                                             "file (the directions in which its landmarks spread most)."
                                           : "The 2D configurations as they stand, y upwards.")
        << " Every panel has the same scale and frame; landmarks are numbered in the order of the data file. "
           "For a node with a single configuration, onset and offset are the same.</p>\n";
    if (!frame) {
        writeUndrawableFigure(page, "The figure of the shapes");
        page << "</section>\n";
        return;
    }
    page << "<div class=\"cards\">\n";
    for (const NodeShapes& shapes : nodes) {
        const double width = 2.0 * kPanel + 10.0;
        const double height = kPanel + kCaption;
        const std::string name = escapeHtml(nodeName(input, shapes.node));
        page << "<div class=\"card\"><h3>"
             << (input.tree.isTerminal(shapes.node) ? "<i class=\"species\">" + name + "</i>" : name)
             << "</h3>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << svgNumber(width)
             << "\" height=\"" << svgNumber(height) << "\" viewBox=\"0 0 " << svgNumber(width) << " "
             << svgNumber(height) << "\" role=\"img\" aria-label=\"Shapes of " << name
             << " at the onset and the offset\">\n";
        writePanel(page, shapes.onset, *frame, 0.0, formatText("onset, aligned stage %i", shapes.onsetStage));
        writePanel(page, shapes.offset, *frame, kPanel + 10.0,
                   formatText("offset, aligned stage %i", shapes.offsetStage));
        page << "</svg></div>\n";
    }
    page << "</div>\n</section>\n";
}

} // namespace vorlan
