// Each node's change from its onset to its offset shape, drawn as displacement vectors from the
// onset landmarks ("lollipops"), beside its offset shape; a key panel numbers the landmarks on the
// mean shape. 3D shapes are laid flat on the two main axes of the mean shape.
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
constexpr double kKeyPanel = 420.0;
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

// A frame that holds every point of `shapes` in a square panel of `panel` pixels, centred along
// its shorter side; nothing when the shapes cannot be scaled to the panel.
std::optional<Frame> frameOf(const std::vector<FlatShape>& shapes, double panel) {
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
        const std::optional<double> scale = figureScale(panel - 2.0 * kPanelMargin, span);
        if (!scale) {
            return std::nullopt;
        }
        frame.scale = *scale;
    }
    frame.xLow = xLow - (span - (xHigh - xLow)) / 2.0;
    frame.yHigh = yHigh + (span - (yHigh - yLow)) / 2.0;
    return frame;
}

struct NodeShapes {
    int node = 0;
    int onsetStage = 0;
    int offsetStage = 0;
    FlatShape onset;
    FlatShape offset;
};

// The onset shape moved `magnification` times as far as the offset shape lies from it.
FlatShape magnifiedOffset(const NodeShapes& shapes, double magnification) {
    FlatShape ends = shapes.onset;
    for (std::size_t l = 0; l < ends.size() && l < shapes.offset.size(); ++l) {
        for (std::size_t a = 0; a < 2; ++a) {
            ends[l][a] += magnification * (shapes.offset[l][a] - shapes.onset[l][a]);
        }
    }
    return ends;
}

double spanOf(const FlatShape& shape) {
    double span = 0.0;
    for (const auto& p : shape) {
        for (const auto& q : shape) {
            span = std::max(span, std::hypot(p[0] - q[0], p[1] - q[1]));
        }
    }
    return span;
}

// One factor for every node, so that their changes compare: the largest change drawn at about a
// fifth of the shape's size, rounded down to 1, 2, 3 or 5 times a power of ten; never below 1.
double magnificationOf(const std::vector<NodeShapes>& nodes, double shapeSpan) {
    double largest = 0.0;
    for (const NodeShapes& shapes : nodes) {
        for (std::size_t l = 0; l < shapes.onset.size() && l < shapes.offset.size(); ++l) {
            largest = std::max(largest, std::hypot(shapes.offset[l][0] - shapes.onset[l][0],
                                                   shapes.offset[l][1] - shapes.onset[l][1]));
        }
    }
    if (!(largest > 0.0) || !(shapeSpan > 0.0) || !std::isfinite(shapeSpan / largest)) {
        return 1.0;
    }
    const double wanted = 0.2 * shapeSpan / largest;
    if (wanted <= 1.0) {
        return 1.0;
    }
    const double power = std::pow(10.0, std::floor(std::log10(wanted)));
    double factor = power;
    for (const double step : {2.0, 3.0, 5.0}) {
        if (step * power <= wanted) {
            factor = step * power;
        }
    }
    return factor;
}

void writeWireframe(std::ostream& svg, const FlatShape& shape, const Frame& frame,
                    const std::vector<LandmarkLink>& links, const char* colour) {
    for (const LandmarkLink& link : links) {
        const std::size_t a = static_cast<std::size_t>(link.from);
        const std::size_t b = static_cast<std::size_t>(link.to);
        if (a >= shape.size() || b >= shape.size()) {
            continue;
        }
        svg << "<line x1=\"" << svgNumber(frame.px(shape[a][0])) << "\" y1=\""
            << svgNumber(frame.py(shape[a][1])) << "\" x2=\"" << svgNumber(frame.px(shape[b][0]))
            << "\" y2=\"" << svgNumber(frame.py(shape[b][1])) << "\" stroke=\"" << colour
            << "\" stroke-width=\"1.2\"/>";
    }
    svg << "\n";
}

void writeLandmarks(std::ostream& svg, const FlatShape& shape, const Frame& frame, const char* colour) {
    for (std::size_t l = 0; l < shape.size(); ++l) {
        svg << "<circle cx=\"" << svgNumber(frame.px(shape[l][0])) << "\" cy=\""
            << svgNumber(frame.py(shape[l][1])) << "\" r=\"2.4\" fill=\"" << colour << "\"><title>landmark "
            << l + 1 << "</title></circle>";
    }
    svg << "\n";
}

void openPanel(std::ostream& svg, double left, double panel) {
    svg << "<g transform=\"translate(" << svgNumber(left) << " 0)\">\n<rect x=\"0.5\" y=\"0.5\" width=\""
        << svgNumber(panel - 1.0) << "\" height=\"" << svgNumber(panel - 1.0)
        << "\" fill=\"#fbfbfb\" stroke=\"#ddd\"/>\n";
}

void closePanel(std::ostream& svg, double panel, const std::string& caption) {
    svg << "<text x=\"" << svgNumber(panel / 2.0) << "\" y=\"" << svgNumber(panel + 13.0)
        << "\" text-anchor=\"middle\" font-size=\"11\" fill=\"#444\">" << caption << "</text>\n</g>\n";
}

// The onset shape with a line from every landmark to where the magnified change takes it.
void writeLollipopPanel(std::ostream& svg, const NodeShapes& shapes, const FlatShape& ends,
                        const Frame& frame, const std::vector<LandmarkLink>& links,
                        const std::string& caption) {
    openPanel(svg, 0.0, kPanel);
    writeWireframe(svg, shapes.onset, frame, links, "#b9c6d3");
    for (std::size_t l = 0; l < ends.size(); ++l) {
        svg << "<line x1=\"" << svgNumber(frame.px(shapes.onset[l][0])) << "\" y1=\""
            << svgNumber(frame.py(shapes.onset[l][1])) << "\" x2=\"" << svgNumber(frame.px(ends[l][0]))
            << "\" y2=\"" << svgNumber(frame.py(ends[l][1]))
            << "\" stroke=\"#c0392b\" stroke-width=\"1.4\"/>";
    }
    svg << "\n";
    writeLandmarks(svg, shapes.onset, frame, "#1f4e79");
    closePanel(svg, kPanel, caption);
}

void writeShapePanel(std::ostream& svg, const FlatShape& shape, const Frame& frame, double left,
                     const std::vector<LandmarkLink>& links, const std::string& caption) {
    openPanel(svg, left, kPanel);
    writeWireframe(svg, shape, frame, links, "#7f99b3");
    writeLandmarks(svg, shape, frame, "#1f4e79");
    closePanel(svg, kPanel, caption);
}

// The mean shape, large, every landmark numbered: the key to the small panels.
void writeKeyPanel(std::ostream& svg, const FlatShape& shape, const Frame& frame,
                   const std::vector<LandmarkLink>& links) {
    openPanel(svg, 0.0, kKeyPanel);
    writeWireframe(svg, shape, frame, links, "#7f99b3");
    LabelPlacer placer;
    for (const auto& point : shape) {
        const double x = frame.px(point[0]);
        const double y = frame.py(point[1]);
        placer.block({x - 2.5, y - 2.5, x + 2.5, y + 2.5});
    }
    writeLandmarks(svg, shape, frame, "#1f4e79");
    // Every landmark keeps its number: where all places around it are taken, the first one is used.
    for (std::size_t l = 0; l < shape.size(); ++l) {
        const double x = frame.px(shape[l][0]);
        const double y = frame.py(shape[l][1]);
        const std::string number = std::to_string(l + 1);
        const double w = textWidth(number, kNumberFont);
        const double h = kNumberFont;
        std::vector<LabelPlacer::Box> candidates;
        for (const double gap : {2.5, 6.0, 10.0}) {
            candidates.push_back({x + gap, y - gap - h, x + gap + w, y - gap});
            candidates.push_back({x + gap + 0.5, y - h / 2, x + gap + 0.5 + w, y + h / 2});
            candidates.push_back({x + gap, y + gap, x + gap + w, y + gap + h});
            candidates.push_back({x - gap - w, y - gap - h, x - gap, y - gap});
            candidates.push_back({x - gap - 0.5 - w, y - h / 2, x - gap - 0.5, y + h / 2});
            candidates.push_back({x - gap - w, y + gap, x - gap, y + gap + h});
            candidates.push_back({x - w / 2, y - gap - 0.5 - h, x + w / 2, y - gap - 0.5});
            candidates.push_back({x - w / 2, y + gap + 0.5, x + w / 2, y + gap + 0.5 + h});
        }
        LabelPlacer::Box box = candidates.front();
        placer.place(candidates, box);
        svg << "<text x=\"" << svgNumber(box.left) << "\" y=\"" << svgNumber(box.bottom - 1.5)
            << "\" font-size=\"" << kNumberFont << "\" fill=\"#a33\">" << number << "</text>";
    }
    svg << "\n";
    closePanel(svg, kKeyPanel, "mean shape of the trajectory file, landmarks numbered");
}

FlatShape meanShape(const Projection& projection, const TrajectoryConfigurations& all, int landmarkCount,
                    int dimensions) {
    const std::size_t variables = static_cast<std::size_t>(all.variableCount);
    std::vector<Landmark> mean(static_cast<std::size_t>(landmarkCount));
    for (std::size_t row = 0; row < all.node.size(); ++row) {
        for (std::size_t l = 0; l < mean.size(); ++l) {
            const double* values = &all.values[row * variables + l * static_cast<std::size_t>(dimensions)];
            mean[l].x += values[0];
            mean[l].y += values[1];
            mean[l].z += dimensions == 3 ? values[2] : 0.0;
        }
    }
    const double rows = static_cast<double>(std::max<std::size_t>(all.node.size(), 1));
    for (Landmark& l : mean) {
        l.x /= rows;
        l.y /= rows;
        l.z /= rows;
    }
    return projection.flatten(ConstConfiguration(mean.data(), static_cast<std::size_t>(landmarkCount)));
}

} // namespace

void writeShapeSection(std::ostream& page, const ReportInput& input, int number) {
    const TrajectoryConfigurations all = trajectoryConfigurations(input);
    const Projection projection = projectionOf(input, all);
    std::vector<NodeShapes> nodes;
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
        nodes.push_back(std::move(shapes));
    }
    const FlatShape mean = meanShape(projection, all, input.data.landmarkCount, input.data.dimensionCount);
    const double magnification = magnificationOf(nodes, spanOf(mean));
    std::vector<FlatShape> ends;
    std::vector<std::optional<Frame>> frames;
    for (const NodeShapes& shapes : nodes) {
        ends.push_back(magnifiedOffset(shapes, magnification));
        frames.push_back(frameOf({shapes.onset, shapes.offset, ends.back()}, kPanel));
    }
    const std::optional<Frame> keyFrame = frameOf({mean}, kKeyPanel);
    const bool drawable =
        keyFrame && std::all_of(frames.begin(), frames.end(), [](const auto& f) { return f.has_value(); });

    page << "<section id=\"shapes\">\n<h2>" << number
         << ". Shapes: the change from onset to offset</h2>\n<p class=\"note\">"
         << (input.data.dimensionCount == 3
                 ? "The 3D configurations are projected on the two main axes of "
                   "the mean shape of the trajectory file (the directions in which "
                   "its landmarks spread most)."
                 : "The 2D configurations as they stand, y upwards.")
         << " For every node, the left panel shows its shape at the onset with a line from each landmark "
            "towards where it lies at the offset: the displacement"
         << (magnification > 1.0 ? formatText(", magnified %s times (the same factor in every panel) so that "
                                              "small changes show",
                                              tickText(magnification).c_str())
                                 : std::string(" at its true length"))
         << "; the right panel shows the shape "
            "at the offset as it is. Each node's two panels are framed on its own shapes. The key gives the "
            "landmark numbers, in the order of the data file; rest the pointer on a landmark for its number."
         << (input.links.empty() ? " Give <code>--links FILE</code> (pairs of landmark numbers) to draw a "
                                   "wireframe."
                                 : "")
         << " For a node with a single configuration, onset and offset are the same.</p>\n";
    if (!drawable) {
        writeUndrawableFigure(page, "The figure of the shapes");
        page << "</section>\n";
        return;
    }
    page << "<div class=\"cards\">\n";
    page << "<div class=\"card\"><h3>Key</h3>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
         << svgNumber(kKeyPanel) << "\" height=\"" << svgNumber(kKeyPanel + kCaption) << "\" viewBox=\"0 0 "
         << svgNumber(kKeyPanel) << " " << svgNumber(kKeyPanel + kCaption)
         << "\" role=\"img\" aria-label=\"The mean shape with its landmarks numbered\">\n";
    writeKeyPanel(page, mean, *keyFrame, input.links);
    page << "</svg></div>\n";
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const NodeShapes& shapes = nodes[i];
        const Frame& frame = *frames[i];
        const double width = 2.0 * kPanel + 10.0;
        const double height = kPanel + kCaption;
        const std::string name = escapeHtml(nodeName(input, shapes.node));
        page << "<div class=\"card\"><h3>"
             << (input.tree.isTerminal(shapes.node) ? "<i class=\"species\">" + name + "</i>" : name)
             << "</h3>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << svgNumber(width)
             << "\" height=\"" << svgNumber(height) << "\" viewBox=\"0 0 " << svgNumber(width) << " "
             << svgNumber(height) << "\" role=\"img\" aria-label=\"Shapes of " << name
             << " at the onset and the offset\">\n";
        writeLollipopPanel(page, shapes, ends[i], frame, input.links,
                           formatText("onset, stage %i \u2192 offset \u00d7%s", shapes.onsetStage,
                                      tickText(magnification).c_str()));
        writeShapePanel(page, shapes.offset, frame, kPanel + 10.0, input.links,
                        formatText("offset, aligned stage %i", shapes.offsetStage));
        page << "</svg></div>\n";
    }
    page << "</div>\n</section>\n";
}

} // namespace vorlan
