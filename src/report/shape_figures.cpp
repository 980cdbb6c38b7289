// Each node's change from its onset to its offset shape, drawn as displacement vectors from the
// onset landmarks ("lollipops"), beside its offset shape; a key panel numbers the landmarks on the
// mean shape. 3D shapes are seen first from the side of the two main axes of the mean shape, and
// the page's script turns them all alike as the reader drags one.
#include "core/portable_math.h"
#include "core/text_format.h"
#include "report/figure_svg.h"
#include "report/html_text.h"
#include "report/principal_components.h"
#include "report/report_nodes.h"
#include "report/report_sections.h"
#include "report/report_svg.h"
#include "report/turning_script.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan {

namespace {

constexpr double kPanel = 240.0;
constexpr double kKeyPanel = 420.0;
constexpr double kNumberFont = 8.0;
constexpr double kPanelMargin = 14.0;
constexpr double kCaption = 18.0;
constexpr double kLandmarkRadius = 2.4;
constexpr double kCardGap = 10.0;   // between a node's two panels
constexpr double kCardTitle = 22.0; // the node's name above its panels in the saved figure

// Per landmark; z is 0 for 2D data and the depth (towards the reader) for 3D data.
using FlatShape = std::vector<std::array<double, 3>>;

// How configurations become pictures: 2D as they are; 3D turned so that the two main axes of the
// mean shape lie across and up the panel, the third pointing at the reader.
struct Projection {
    int dimensions = 2;
    std::array<double, 3> centre{};
    std::vector<std::vector<double>> axes; // three axes of three coordinates (3D only)

    FlatShape flatten(ConstConfiguration configuration) const {
        FlatShape flat;
        for (const Landmark& l : configuration) {
            if (dimensions != 3) {
                flat.push_back({l.x, l.y, 0.0});
                continue;
            }
            const double p[3] = {l.x - centre[0], l.y - centre[1], l.z - centre[2]};
            std::array<double, 3> point{};
            for (std::size_t a = 0; a < 3 && a < axes.size(); ++a) {
                point[a] = p[0] * axes[a][0] + p[1] * axes[a][1] + p[2] * axes[a][2];
            }
            flat.push_back(point);
        }
        return flat;
    }
};

// The main axes of the mean shape are those of its landmarks as a cloud of points; the third is
// their cross product, so that the view is a rotation (never a mirror image) of the data.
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
    while (projection.axes.size() < 2) {
        projection.axes.push_back({0.0, 0.0, 0.0});
    }
    const std::vector<double>& u = projection.axes[0];
    const std::vector<double>& v = projection.axes[1];
    projection.axes.resize(2);
    projection.axes.push_back(
        {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]});
    return projection;
}

// A square panel of `half` * 2 pixels showing points about `centre`. A 2D panel is framed on the
// points' extent; a 3D panel on the sphere that holds them, so that they stay inside whichever way
// the reader turns them. The page's script draws turned views with the same sums.
struct Frame {
    double half = 0.0;
    double scale = 1.0;
    double reach = 1.0; // the radius of that sphere, in data units (3D)
    std::array<double, 3> centre{};
    double px(const std::array<double, 3>& p) const { return half + (p[0] - centre[0]) * scale; }
    double py(const std::array<double, 3>& p) const { return half - (p[1] - centre[1]) * scale; }
    // -1 at the back of the sphere, 1 at its front.
    double depth(const std::array<double, 3>& p) const {
        return std::clamp((p[2] - centre[2]) / reach, -1.0, 1.0);
    }
};

// A frame that holds every point of `shapes`; nothing when they cannot be scaled to the panel.
std::optional<Frame> frameOf(const std::vector<FlatShape>& shapes, double panel, bool turnable) {
    std::array<double, 3> low{}, high{};
    bool first = true;
    for (const FlatShape& shape : shapes) {
        for (const auto& point : shape) {
            for (std::size_t a = 0; a < 3; ++a) {
                if (!std::isfinite(point[a])) {
                    return std::nullopt;
                }
                low[a] = first ? point[a] : std::min(low[a], point[a]);
                high[a] = first ? point[a] : std::max(high[a], point[a]);
            }
            first = false;
        }
    }
    Frame frame;
    frame.half = panel / 2.0;
    for (std::size_t a = 0; a < 3; ++a) {
        frame.centre[a] = (low[a] + high[a]) / 2.0;
    }
    double span = std::max(high[0] - low[0], high[1] - low[1]);
    if (turnable) {
        double reach = 0.0;
        for (const FlatShape& shape : shapes) {
            for (const auto& point : shape) {
                reach = std::max(reach, std::hypot(point[0] - frame.centre[0], point[1] - frame.centre[1],
                                                   point[2] - frame.centre[2]));
            }
        }
        if (!std::isfinite(reach)) {
            return std::nullopt;
        }
        span = 2.0 * reach;
        frame.reach = reach > 0.0 ? reach : 1.0;
    }
    if (span != 0.0) {
        const std::optional<double> scale = figureScale(panel - 2.0 * kPanelMargin, span);
        if (!scale) {
            return std::nullopt;
        }
        frame.scale = *scale;
    }
    return frame;
}

// The flattened first and last configurations of a node's trajectory, with their stages for the
// captions. A node with a single stage has the same shape in both.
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
        for (std::size_t a = 0; a < 3; ++a) {
            ends[l][a] += magnification * (shapes.offset[l][a] - shapes.onset[l][a]);
        }
    }
    return ends;
}

double distance(const std::array<double, 3>& p, const std::array<double, 3>& q) {
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

double spanOf(const FlatShape& shape) {
    double span = 0.0;
    for (const auto& p : shape) {
        for (const auto& q : shape) {
            span = std::max(span, distance(p, q));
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
            largest = std::max(largest, distance(shapes.offset[l], shapes.onset[l]));
        }
    }
    if (!(largest > 0.0) || !(shapeSpan > 0.0) || !std::isfinite(shapeSpan / largest)) {
        return 1.0;
    }
    const double wanted = 0.2 * shapeSpan / largest;
    if (wanted <= 1.0) {
        return 1.0;
    }
    const double power = powerOfTen(static_cast<int>(std::floor(decimalLogarithm(wanted))));
    double factor = power;
    for (const double step : {2.0, 3.0, 5.0}) {
        if (step * power <= wanted) {
            factor = step * power;
        }
    }
    return factor;
}

// The points of a turnable panel, for the page's script: x y z of each landmark in turn.
std::string pointsAttribute(const FlatShape& shape) {
    std::string text;
    for (const auto& p : shape) {
        for (const double value : p) {
            if (!text.empty()) {
                text += ' ';
            }
            text += formatText("%.5g", value);
        }
    }
    return text;
}

// What one panel draws: the landmarks, the wireframe on them and, on a node's onset panel, the
// displacement vectors to `ends`.
struct PanelDrawing {
    const FlatShape* shape = nullptr;
    const FlatShape* ends = nullptr;
    const Frame* frame = nullptr;
    const char* wireColour = "#7f99b3";
    bool turnable = false;
};

void openPanel(std::ostream& svg, const PanelDrawing& drawing, double left, double panel) {
    svg << "<g transform=\"translate(" << svgNumber(left) << " 0)\">\n<rect x=\"0.5\" y=\"0.5\" width=\""
        << svgNumber(panel - 1.0) << "\" height=\"" << svgNumber(panel - 1.0)
        << "\" fill=\"#fbfbfb\" stroke=\"#ddd\"/>\n";
    if (drawing.turnable) {
        const Frame& frame = *drawing.frame;
        svg << "<g class=\"turn\" data-half=\"" << svgNumber(frame.half) << "\" data-scale=\""
            << formatText("%.6g", frame.scale) << "\" data-reach=\"" << formatText("%.6g", frame.reach)
            << "\" data-centre=\"" << pointsAttribute({frame.centre}) << "\" data-points=\""
            << pointsAttribute(*drawing.shape) << "\"";
        if (drawing.ends != nullptr) {
            svg << " data-ends=\"" << pointsAttribute(*drawing.ends) << "\"";
        }
        svg << ">\n";
    } else {
        svg << "<g>\n";
    }
}

void closePanel(std::ostream& svg, double panel, const std::string& caption) {
    svg << "</g>\n<text x=\"" << svgNumber(panel / 2.0) << "\" y=\"" << svgNumber(panel + 13.0)
        << "\" text-anchor=\"middle\" font-size=\"11\" fill=\"#444\">" << caption << "</text>\n</g>\n";
}

void writeWireframe(std::ostream& svg, const PanelDrawing& drawing, const std::vector<LandmarkLink>& links) {
    const FlatShape& shape = *drawing.shape;
    const Frame& frame = *drawing.frame;
    svg << "<g class=\"wire\">";
    for (const LandmarkLink& link : links) {
        const std::size_t a = static_cast<std::size_t>(link.from);
        const std::size_t b = static_cast<std::size_t>(link.to);
        if (a >= shape.size() || b >= shape.size()) {
            continue;
        }
        svg << "<line data-a=\"" << a << "\" data-b=\"" << b << "\" x1=\"" << svgNumber(frame.px(shape[a]))
            << "\" y1=\"" << svgNumber(frame.py(shape[a])) << "\" x2=\"" << svgNumber(frame.px(shape[b]))
            << "\" y2=\"" << svgNumber(frame.py(shape[b])) << "\" stroke=\"" << drawing.wireColour
            << "\" stroke-width=\"1.2\"/>";
    }
    svg << "</g>\n";
}

void writeVectors(std::ostream& svg, const PanelDrawing& drawing) {
    const FlatShape& shape = *drawing.shape;
    const FlatShape& ends = *drawing.ends;
    const Frame& frame = *drawing.frame;
    svg << "<g class=\"vectors\">";
    for (std::size_t l = 0; l < ends.size() && l < shape.size(); ++l) {
        svg << "<line data-i=\"" << l << "\" x1=\"" << svgNumber(frame.px(shape[l])) << "\" y1=\""
            << svgNumber(frame.py(shape[l])) << "\" x2=\"" << svgNumber(frame.px(ends[l])) << "\" y2=\""
            << svgNumber(frame.py(ends[l])) << "\" stroke=\"#c0392b\" stroke-width=\"1.4\"/>";
    }
    svg << "</g>\n";
}

// Nearer landmarks larger and darker, drawn last so that they cover those behind them.
void writeLandmarks(std::ostream& svg, const PanelDrawing& drawing) {
    const FlatShape& shape = *drawing.shape;
    const Frame& frame = *drawing.frame;
    std::vector<std::size_t> order(shape.size());
    for (std::size_t l = 0; l < order.size(); ++l) {
        order[l] = l;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return shape[a][2] < shape[b][2]; });
    svg << "<g class=\"marks\">";
    for (const std::size_t l : order) {
        const double depth = drawing.turnable ? frame.depth(shape[l]) : 0.0;
        svg << "<circle data-i=\"" << l << "\" cx=\"" << svgNumber(frame.px(shape[l])) << "\" cy=\""
            << svgNumber(frame.py(shape[l])) << "\" r=\"" << svgNumber(kLandmarkRadius * (1.0 + 0.4 * depth))
            << "\" fill=\"#1f4e79\"";
        if (drawing.turnable) {
            svg << " fill-opacity=\"" << formatText("%.2f", 0.6 + 0.4 * depth) << "\"";
        }
        svg << "><title>landmark " << l + 1 << "</title></circle>";
    }
    svg << "</g>\n";
}

// The onset shape with a line from every landmark to where the magnified change takes it.
void writeLollipopPanel(std::ostream& svg, const PanelDrawing& drawing,
                        const std::vector<LandmarkLink>& links, const std::string& caption) {
    openPanel(svg, drawing, 0.0, kPanel);
    writeWireframe(svg, drawing, links);
    writeVectors(svg, drawing);
    writeLandmarks(svg, drawing);
    closePanel(svg, kPanel, caption);
}

void writeShapePanel(std::ostream& svg, const PanelDrawing& drawing, double left,
                     const std::vector<LandmarkLink>& links, const std::string& caption) {
    openPanel(svg, drawing, left, kPanel);
    writeWireframe(svg, drawing, links);
    writeLandmarks(svg, drawing);
    closePanel(svg, kPanel, caption);
}

// The mean shape, large, every landmark numbered: the key to the small panels.
void writeKeyPanel(std::ostream& svg, const PanelDrawing& drawing, const std::vector<LandmarkLink>& links) {
    const FlatShape& shape = *drawing.shape;
    const Frame& frame = *drawing.frame;
    openPanel(svg, drawing, 0.0, kKeyPanel);
    writeWireframe(svg, drawing, links);
    LabelPlacer placer;
    for (const auto& point : shape) {
        const double x = frame.px(point);
        const double y = frame.py(point);
        placer.block({x - 2.5, y - 2.5, x + 2.5, y + 2.5});
    }
    writeLandmarks(svg, drawing);
    // Every landmark keeps its number: where all places around it are taken, the first one is used.
    svg << "<g class=\"numbers\">";
    for (std::size_t l = 0; l < shape.size(); ++l) {
        const double x = frame.px(shape[l]);
        const double y = frame.py(shape[l]);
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
        svg << "<text data-i=\"" << l << "\" x=\"" << svgNumber(box.left) << "\" y=\""
            << svgNumber(box.bottom - 1.5) << "\" font-size=\"" << kNumberFont << "\" fill=\"#a33\">"
            << number << "</text>";
    }
    svg << "</g>\n";
    closePanel(svg, kKeyPanel, "mean shape of the trajectory file, landmarks numbered");
}

// Averages the unprojected coordinates and flattens the result once. In 2D, z stays 0 and
// flatten() ignores it.
FlatShape meanShape(const Projection& projection, const TrajectoryConfigurations& all, int landmarkCount,
                    int dimensions) {
    const std::size_t variables = static_cast<std::size_t>(all.variableCount);
    std::vector<Landmark> mean(static_cast<std::size_t>(landmarkCount));
    for (std::size_t row = 0; row < all.node.size(); ++row) {
        for (std::size_t l = 0; l < mean.size(); ++l) {
            // Landmark l starts l * dimensions values into its row, in 3D at 12 for l = 4. This
            // relies on a row holding landmarkCount * dimensions values.
            const double* values = &all.values[row * variables + l * static_cast<std::size_t>(dimensions)];
            mean[l].x += values[0];
            mean[l].y += values[1];
            mean[l].z += dimensions == 3 ? values[2] : 0.0;
        }
    }
    // Dividing by at least 1 keeps a run without rows at zeros instead of NaN, which frameOf would
    // refuse.
    const double rows = static_cast<double>(std::max<std::size_t>(all.node.size(), 1));
    for (Landmark& l : mean) {
        l.x /= rows;
        l.y /= rows;
        l.z /= rows;
    }
    return projection.flatten(ConstConfiguration(mean.data(), static_cast<std::size_t>(landmarkCount)));
}

// A card of the figure: the key or a node's two panels, drawn once and shown twice, on the page
// as a picture of its own and placed in the saved figure.
struct Card {
    std::string name; // plain text
    bool species = false;
    std::string label;
    std::string drawing; // the card's panels, without the <svg> around them
    double width = 0.0, height = 0.0;
};

void writeCards(std::ostream& page, const std::vector<Card>& cards) {
    page << "<div class=\"cards\">\n";
    for (const Card& card : cards) {
        page << "<div class=\"card\"><h3>"
             << (card.species ? "<i class=\"species\">" + card.name + "</i>" : card.name)
             << "</h3>\n<svg width=\"" << svgNumber(card.width) << "\" height=\"" << svgNumber(card.height)
             << "\" viewBox=\"0 0 " << svgNumber(card.width) << " " << svgNumber(card.height)
             << "\" role=\"img\" aria-label=\"" << card.label << "\">\n"
             << card.drawing << "</svg></div>\n";
    }
    page << "</div>\n";
}

// The saved figure: the key, then the nodes two to a row, each under its name.
std::string savedFigureOf(const std::vector<Card>& cards) {
    const double column = 2.0 * kPanel + 3.0 * kCardGap;
    const double row = kPanel + kCaption + kCardTitle + kCardGap;
    const double keyRow = kKeyPanel + kCaption + kCardTitle + kCardGap;
    const std::size_t rows = cards.size() / 2; // the key has a row of its own
    const double width = 2.0 * column;
    const double height = keyRow + row * static_cast<double>(rows);
    std::ostringstream figure;
    figure << "<svg width=\"" << svgNumber(width) << "\" height=\"" << svgNumber(height)
           << "\" viewBox=\"0 0 " << svgNumber(width) << " " << svgNumber(height) << "\">\n";
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const double left = i == 0 ? 0.0 : column * static_cast<double>((i - 1) % 2);
        const double top = i == 0 ? 0.0 : keyRow + row * static_cast<double>((i - 1) / 2);
        figure << "<g transform=\"translate(" << svgNumber(left) << " " << svgNumber(top)
               << ")\"><text x=\"0\" y=\"15\" font-size=\"13\" font-weight=\"bold\""
               << (cards[i].species ? " font-style=\"italic\"" : "") << ">" << cards[i].name
               << "</text>\n<g transform=\"translate(0 " << svgNumber(kCardTitle) << ")\">\n"
               << cards[i].drawing << "</g></g>\n";
    }
    figure << "</svg>\n";
    return figure.str();
}

} // namespace

void writeShapeSection(std::ostream& page, const ReportInput& input, int number) {
    const TrajectoryConfigurations all = trajectoryConfigurations(input);
    const Projection projection = projectionOf(input, all);
    const bool turnable = input.data.dimensionCount == 3;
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
        frames.push_back(frameOf({shapes.onset, shapes.offset, ends.back()}, kPanel, turnable));
    }
    const std::optional<Frame> keyFrame = frameOf({mean}, kKeyPanel, turnable);
    const bool drawable =
        keyFrame && std::all_of(frames.begin(), frames.end(), [](const auto& f) { return f.has_value(); });

    page << "<section id=\"shapes\">\n<h2>" << number
         << ". Shapes: the change from onset to offset</h2>\n<p class=\"note\">"
         << (turnable ? "The 3D configurations are shown from the side of the two main axes of "
                        "the mean shape of the trajectory file (the directions in which "
                        "its landmarks spread most), nearer landmarks larger and darker. Drag any panel to "
                        "turn every shape alike."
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
    if (turnable) {
        page << "<p class=\"turn-help\" hidden=\"hidden\"><button type=\"button\" class=\"turn-reset\">Reset "
                "the view</button> <span class=\"note\">Drag a panel, or use the arrow keys on it, to turn "
                "the "
                "shapes; every panel turns with it.</span></p>\n";
    }
    std::vector<Card> cards;
    {
        std::ostringstream key;
        const PanelDrawing drawing{.shape = &mean, .frame = &*keyFrame, .turnable = turnable};
        writeKeyPanel(key, drawing, input.links);
        cards.push_back({"Key", false, "The mean shape with its landmarks numbered", key.str(), kKeyPanel,
                         kKeyPanel + kCaption});
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const NodeShapes& shapes = nodes[i];
        const Frame& frame = *frames[i];
        std::ostringstream panels;
        const PanelDrawing onset{.shape = &shapes.onset,
                                 .ends = &ends[i],
                                 .frame = &frame,
                                 .wireColour = "#b9c6d3",
                                 .turnable = turnable};
        writeLollipopPanel(panels, onset, input.links,
                           formatText("onset, stage %i \u2192 offset \u00d7%s", shapes.onsetStage,
                                      tickText(magnification).c_str()));
        const PanelDrawing offset{.shape = &shapes.offset, .frame = &frame, .turnable = turnable};
        writeShapePanel(panels, offset, kPanel + kCardGap, input.links,
                        formatText("offset, aligned stage %i", shapes.offsetStage));
        const std::string name = escapeHtml(nodeName(input, shapes.node));
        cards.push_back({name, input.tree.isTerminal(shapes.node),
                         "Shapes of " + name + " at the onset and the offset", panels.str(),
                         2.0 * kPanel + kCardGap, kPanel + kCaption});
    }
    page << "<figure>\n";
    writeCards(page, cards);
    writeSvgDownload(page, standaloneSvg(savedFigureOf(cards)), figureFileName(input.settings, "shapes"));
    page << "</figure>\n";
    if (turnable) {
        page << "<script>" << kTurningScript << "</script>\n";
    }
    page << "</section>\n";
}

} // namespace vorlan
