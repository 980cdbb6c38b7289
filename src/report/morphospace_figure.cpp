// The trajectories in morphospace: every configuration of the trajectory file on the plane of
// its first two principal components, one line per node from onset to offset.
#include "core/portable_math.h"
#include "core/text_format.h"
#include "report/branch_terms.h"
#include "report/figure_svg.h"
#include "report/html_text.h"
#include "report/principal_components.h"
#include "report/report_nodes.h"
#include "report/report_sections.h"
#include "report/report_svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan {

namespace {

// The left and top margins are also the origin of the plot in Plane::px and Plane::py, so the
// axes, the areas closed to labels and the key must go on using these same constants.
constexpr double kMarginLeft = 64.0;
constexpr double kMarginBottom = 52.0;
constexpr double kMarginTop = 16.0;
constexpr double kMarginRight = 130.0; // room for the labels of points on the right edge
constexpr double kLabelFont = 11.0;
constexpr double kKeyLine = 16.0; // a line of the key of numbered ancestors

// The window of scores that the plot shows, padding included, and its mapping to pixels. With xLow
// = -0.1 and scale = 1000, a score of 0 lies at x = 64 + 100 = 164.
struct Plane {
    double xLow = 0.0, xHigh = 0.0, yLow = 0.0, yHigh = 0.0;
    double scale = 1.0; // pixels per unit, the same on both axes
    double plotWidth = 0.0, plotHeight = 0.0;

    double px(double score) const { return kMarginLeft + (score - xLow) * scale; }
    // SVG's y grows downwards, so the highest score maps to the top margin.
    double py(double score) const { return kMarginTop + (yHigh - score) * scale; }
};

// Both axes at one scale, so distances in the picture are distances in shape; nothing when the
// scores cannot be scaled to the plot.
std::optional<Plane> planeOf(const std::vector<std::array<double, 2>>& points) {
    Plane plane;
    if (points.empty()) {
        // Without points the window is the unit square, which still gives axes to draw.
        plane.xHigh = plane.yHigh = 1.0;
    } else {
        plane.xLow = plane.xHigh = points[0][0];
        plane.yLow = plane.yHigh = points[0][1];
        for (const auto& point : points) {
            // Tested before min and max, whose comparisons could otherwise let a NaN pass
            // unnoticed and leave a window that looks valid.
            if (!std::isfinite(point[0]) || !std::isfinite(point[1])) {
                return std::nullopt;
            }
            plane.xLow = std::min(plane.xLow, point[0]);
            plane.xHigh = std::max(plane.xHigh, point[0]);
            plane.yLow = std::min(plane.yLow, point[1]);
            plane.yHigh = std::max(plane.yHigh, point[1]);
        }
    }
    double span = std::max(plane.xHigh - plane.xLow, plane.yHigh - plane.yLow);
    // When the points coincide there is no extent to pad. Taking 1 instead gives a window 0.12
    // wide around the point, so the scale is not asked to divide by a zero range.
    if (span == 0.0) {
        span = 1.0;
    }
    // The padding comes from the longer side and is the same on both axes, which keeps it equally
    // wide in pixels.
    const double pad = span * 0.06;
    plane.xLow -= pad;
    plane.xHigh += pad;
    plane.yLow -= pad;
    plane.yHigh += pad;
    // The second axis carries less variance: keep it from being squashed below a readable height.
    const double minimumHeight = (plane.xHigh - plane.xLow) * 0.3;
    if (plane.yHigh - plane.yLow < minimumHeight) {
        // Half of the lack is added on each side, so the points stay centred: with x 1.0 wide and
        // y 0.1 high, the minimum is 0.3 and each side gains 0.1.
        const double grow = (minimumHeight - (plane.yHigh - plane.yLow)) / 2.0;
        plane.yLow -= grow;
        plane.yHigh += grow;
    }
    const std::optional<double> across =
        figureScale(kFigureWidth - kMarginLeft - kMarginRight, plane.xHigh - plane.xLow);
    const std::optional<double> up = figureScale(560.0, plane.yHigh - plane.yLow);
    if (!across || !up) {
        return std::nullopt;
    }
    // The smaller scale fits both limits, the width between the margins and a height of 560. The
    // plot's size is then derived from it, so the frame closes around the window instead of
    // leaving an empty band.
    plane.scale = std::min(*across, *up);
    plane.plotWidth = (plane.xHigh - plane.xLow) * plane.scale;
    plane.plotHeight = (plane.yHigh - plane.yLow) * plane.scale;
    return plane;
}

// axis counts from 0 but is shown from 1: a share of 0.4567 on axis 0 reads "PC1 (45.7% of
// variance)". Data that vary in fewer directions than the plot has axes give fewer shares, and
// such an axis is said to have no variance.
std::string axisName(const PrincipalComponents& components, std::size_t axis) {
    if (axis >= components.varianceShare.size()) {
        return formatText("PC%zu (no variance)", axis + 1);
    }
    return formatText("PC%zu (%.1f%% of variance)", axis + 1, components.varianceShare[axis] * 100.0);
}

void writeAxes(std::ostream& svg, const Plane& plane, const PrincipalComponents& components) {
    const double bottom = kMarginTop + plane.plotHeight;
    const double right = kMarginLeft + plane.plotWidth;
    svg << "<rect x=\"" << svgNumber(kMarginLeft) << "\" y=\"" << svgNumber(kMarginTop) << "\" width=\""
        << svgNumber(plane.plotWidth) << "\" height=\"" << svgNumber(plane.plotHeight)
        << "\" fill=\"none\" stroke=\"#999\"/>\n";
    for (const double tick : niceTicks(plane.xLow, plane.xHigh, 6)) {
        const double x = plane.px(tick);
        svg << "<line x1=\"" << svgNumber(x) << "\" y1=\"" << svgNumber(bottom) << "\" x2=\"" << svgNumber(x)
            << "\" y2=\"" << svgNumber(bottom + 5.0) << "\" stroke=\"#777\"/><text x=\"" << svgNumber(x)
            << "\" y=\"" << svgNumber(bottom + 17.0)
            << "\" text-anchor=\"middle\" font-size=\"10\" fill=\"#444\">" << tickText(tick) << "</text>\n";
    }
    for (const double tick : niceTicks(plane.yLow, plane.yHigh, 5)) {
        const double y = plane.py(tick);
        svg << "<line x1=\"" << svgNumber(kMarginLeft - 5.0) << "\" y1=\"" << svgNumber(y) << "\" x2=\""
            << svgNumber(kMarginLeft) << "\" y2=\"" << svgNumber(y) << "\" stroke=\"#777\"/><text x=\""
            << svgNumber(kMarginLeft - 8.0) << "\" y=\"" << svgNumber(y + 3.5)
            << "\" text-anchor=\"end\" font-size=\"10\" fill=\"#444\">" << tickText(tick) << "</text>\n";
    }
    // The dashed zero lines are drawn where zero lies strictly inside the window, so that none
    // falls on the frame or outside it.
    if (plane.xLow < 0.0 && plane.xHigh > 0.0) {
        svg << "<line x1=\"" << svgNumber(plane.px(0.0)) << "\" y1=\"" << svgNumber(kMarginTop) << "\" x2=\""
            << svgNumber(plane.px(0.0)) << "\" y2=\"" << svgNumber(bottom)
            << "\" stroke=\"#ddd\" stroke-dasharray=\"4,4\"/>\n";
    }
    if (plane.yLow < 0.0 && plane.yHigh > 0.0) {
        svg << "<line x1=\"" << svgNumber(kMarginLeft) << "\" y1=\"" << svgNumber(plane.py(0.0)) << "\" x2=\""
            << svgNumber(right) << "\" y2=\"" << svgNumber(plane.py(0.0))
            << "\" stroke=\"#ddd\" stroke-dasharray=\"4,4\"/>\n";
    }
    svg << "<text x=\"" << svgNumber(kMarginLeft + plane.plotWidth / 2.0) << "\" y=\""
        << svgNumber(bottom + 38.0) << "\" text-anchor=\"middle\" font-size=\"13\">"
        << axisName(components, 0) << "</text>\n";
    svg << "<text transform=\"translate(16 " << svgNumber(kMarginTop + plane.plotHeight / 2.0)
        << ") rotate(-90)\" text-anchor=\"middle\" font-size=\"13\">" << axisName(components, 1)
        << "</text>\n";
}

// Species by colour; ancestors in greys, each with its own dash pattern, so that two ancestors
// that run side by side still tell apart.
std::string colourOf(const ReportInput& input, int node) {
    if (input.tree.isTerminal(node)) {
        return speciesColour(node);
    }
    static const std::array<const char*, 3> greys = {"#444444", "#7a7a7a", "#2a2a2a"};
    // Ancestors are numbered from terminalCount on, so the difference starts at 0. With three
    // greys here and four patterns in dashesOf, the pair repeats after 12 ancestors: with 10
    // species, node 13 has index 3 and gets "#444444" with "4,4". Changing either count to share a
    // factor with the other would shorten that cycle.
    return greys[static_cast<std::size_t>(node - input.tree.terminalCount) % greys.size()];
}

// An empty string stands for a solid line. Callers look at the first character to decide whether
// to write the attribute, so null must not be returned.
const char* dashesOf(const ReportInput& input, int node) {
    if (input.tree.isTerminal(node)) {
        // A species known from two specimens has a straight interpolation for a trajectory.
        return realSpecimenCount(input.data, node) == 2 ? "1.5,3.5" : "";
    }
    static const std::array<const char*, 4> patterns = {"7,3", "2,3", "9,3,2,3", "4,4"};
    return patterns[static_cast<std::size_t>(node - input.tree.terminalCount) % patterns.size()];
}

// The same test as in dashesOf. The two must stay in step, since the legend's note calls the
// species with this mark dotted.
bool fromTwoSpecimens(const ReportInput& input, int node) {
    return input.tree.isTerminal(node) && realSpecimenCount(input.data, node) == 2;
}

// A species known from two specimens carries the mark the tree, the branch table and the data table
// give it (the narrow-sampling mark means something else there).
std::string labelOf(const ReportInput& input, int node) {
    // The label is left unescaped here, so that writeLabels can measure the text as it is read;
    // callers escape it on writing.
    std::string label = nodeName(input, node);
    if (fromTwoSpecimens(input, node)) {
        label += ' ';
        label += kNeverResampledMark;
    }
    return label;
}

// One arrow head per colour: markers take no colour from the line that uses them.
void writeArrowMarkers(std::ostream& svg, const ReportInput& input) {
    // The id of a marker is its colour without the leading "#", and writePath builds its reference
    // in the same way from colourOf. The loop goes over the nodes of the tree rather than the
    // paths, so a path's marker is defined whichever nodes have a trajectory.
    svg << "<defs>\n";
    std::vector<std::string> done;
    for (int node = 0; node < input.tree.nodeCount; ++node) {
        const std::string colour = colourOf(input, node);
        // Several ancestors share a grey, and a second marker of that colour would repeat an id,
        // which must be unique in a document.
        if (std::find(done.begin(), done.end(), colour) != done.end()) {
            continue;
        }
        done.push_back(colour);
        // userSpaceOnUse keeps the head at 10 pixels for both line widths; by default it would
        // grow with the stroke. The auto orientation turns it along the last segment.
        svg << "<marker id=\"arrow-" << colour.substr(1) << "\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" "
            << "markerWidth=\"10\" markerHeight=\"10\" markerUnits=\"userSpaceOnUse\" orient=\"auto\">"
            << "<path d=\"M0,0 L10,5 L0,10 z\" fill=\"" << colour << "\"/></marker>\n";
    }
    svg << "</defs>\n";
}

// One node's line. points has at least one entry, because writeMorphospaceSection adds a point
// right after it opens a path; writePath and writeLabels call front() and back() without a test.
struct NodePath {
    int node = 0;
    std::vector<std::array<double, 2>> points; // in the plane's pixels, onset first
};

// Ancestors' parts carry the class "ancestor" here as in the labels, the key and the legend, so
// that they can be hidden together. The title element gives the node's name when the pointer rests
// on the line.
void writePath(std::ostream& svg, const ReportInput& input, const NodePath& path) {
    const bool species = input.tree.isTerminal(path.node);
    const std::string colour = colourOf(input, path.node);
    svg << "<g" << (species ? "" : " class=\"ancestor\"") << "><title>"
        << escapeHtml(nodeName(input, path.node)) << "</title>\n";
    // A node with a single stage has no direction to show: it gets the open circle without a line
    // or an arrow head.
    if (path.points.size() > 1) {
        const char* dashes = dashesOf(input, path.node);
        svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\""
            << (species ? "2.2" : "1.6") << "\"";
        if (*dashes != '\0') {
            svg << " stroke-dasharray=\"" << dashes << "\"";
        }
        svg << " marker-end=\"url(#arrow-" << colour.substr(1) << ")\" points=\"";
        for (const auto& point : path.points) {
            svg << svgNumber(point[0]) << "," << svgNumber(point[1]) << " ";
        }
        svg << "\"/>\n";
    }
    // Drawn after the line, so that its white fill covers the line's start and the onset reads as
    // an open circle.
    svg << "<circle cx=\"" << svgNumber(path.points.front()[0]) << "\" cy=\""
        << svgNumber(path.points.front()[1]) << "\" r=\"3.5\" fill=\"white\" stroke=\"" << colour
        << "\" stroke-width=\"1.8\"/>\n</g>\n";
}

// Places around (x, y), nearest first: eight directions on rings growing outwards.
std::vector<LabelPlacer::Box> placesAround(double x, double y, double w, double h) {
    // Each ring adds right, left, above, below and then the four diagonals, as boxes of left, top,
    // right and bottom. The order is the order of preference. The factor 0.7 is close to
    // 1/sqrt(2), so a diagonal box's nearest corner is about as far away as the side of a straight
    // one: for gap 6 it is 4.2 off each way, 5.9 in all.
    std::vector<LabelPlacer::Box> places;
    for (const double gap : {6.0, 14.0, 24.0, 36.0, 50.0, 66.0, 84.0, 104.0, 126.0}) {
        places.push_back({x + gap, y - h / 2, x + gap + w, y + h / 2});
        places.push_back({x - gap - w, y - h / 2, x - gap, y + h / 2});
        places.push_back({x - w / 2, y - gap - h, x + w / 2, y - gap});
        places.push_back({x - w / 2, y + gap, x + w / 2, y + gap + h});
        places.push_back({x + gap * 0.7, y - gap * 0.7 - h, x + gap * 0.7 + w, y - gap * 0.7});
        places.push_back({x + gap * 0.7, y + gap * 0.7, x + gap * 0.7 + w, y + gap * 0.7 + h});
        places.push_back({x - gap * 0.7 - w, y - gap * 0.7 - h, x - gap * 0.7, y - gap * 0.7});
        places.push_back({x - gap * 0.7 - w, y + gap * 0.7, x - gap * 0.7, y + gap * 0.7 + h});
    }
    return places;
}

// An ancestor whose name finds no free place near its end is labelled by a number instead, and
// the figure's key gives the name.
struct KeyedLabel {
    int number = 0;
    int node = 0;
};

// Every line gets its label at its offset end, species first, clear of the lines, the axes and
// the other labels; a label pushed away from its end is tied to it by a thin leader line. An
// ancestor's name that finds no free place near its end gives way to a number, explained in the
// key below the figure; only a plane too crowded for even that gets a label on top of something.
std::vector<KeyedLabel> writeLabels(std::ostream& svg, const ReportInput& input, const Plane& plane,
                                    const std::vector<NodePath>& paths, double width, double height) {
    // First the lines and the areas outside the labels' reach are blocked, then the labels claim
    // places one after another. The result lists the numbered ancestors in the order of their
    // numbers, as writeKeyOfNumbers needs them.
    LabelPlacer placer;
    for (const NodePath& path : paths) {
        for (std::size_t i = 0; i < path.points.size(); ++i) {
            const auto& to = path.points[i];
            // The first point is paired with itself, which blocks the onset and covers a path of
            // one point. Its length is 0, and the minimum of one step below keeps the division by
            // steps defined.
            const auto& from = path.points[i == 0 ? 0 : i - 1];
            const double length = hypotenuse(to[0] - from[0], to[1] - from[1]);
            // The line is blocked as a chain of squares 5 pixels wide: a segment of 20 pixels
            // gives 5 steps and squares at 0, 4, 8, 12, 16 and 20. One box around a slanted
            // segment would close off far more room than the line takes.
            const int steps = std::max(1, static_cast<int>(length / 4.0));
            for (int s = 0; s <= steps; ++s) {
                const double x = from[0] + (to[0] - from[0]) * s / steps;
                const double y = from[1] + (to[1] - from[1]) * s / steps;
                placer.block({x - 2.5, y - 2.5, x + 2.5, y + 2.5});
            }
        }
    }
    // The five large boxes close the area left of the plot, below its lower edge and beyond the
    // picture's sides. The right margin stays open, which is where labels of points near the right
    // edge go.
    placer.block({-1e9, -1e9, kMarginLeft, 1e9});
    placer.block({-1e9, kMarginTop + plane.plotHeight, 1e9, 1e9});
    placer.block({width, -1e9, 1e9, 1e9});
    placer.block({-1e9, -1e9, 1e9, 0.0});
    placer.block({-1e9, height, 1e9, 1e9});
    std::vector<KeyedLabel> keyed;
    // Two passes over the same paths: species take their places before any ancestor can, since a
    // species has no number to fall back on.
    for (const bool species : {true, false}) {
        for (const NodePath& path : paths) {
            if (input.tree.isTerminal(path.node) != species) {
                continue;
            }
            const double x = path.points.back()[0];
            const double y = path.points.back()[1];
            const double h = kLabelFont + 2.0;
            std::string name = labelOf(input, path.node);
            std::vector<LabelPlacer::Box> places = placesAround(x, y, textWidth(name, kLabelFont), h);
            if (!species) {
                // Dropping the farther rings makes an ancestor change to a number sooner, rather
                // than sit at the end of a long leader line.
                places.resize(std::min<std::size_t>(places.size(), 8 * 4)); // as far as the fourth ring
            }
            // Starts as the nearest place, to fall back on when no candidate is free.
            LabelPlacer::Box box = places.front();
            bool placed = placer.place(places, box);
            if (!placed && !species) {
                // The number is taken from the size before the entry is added, so the first is 1.
                // The places are worked out again because a number is narrower than a name, and
                // this time the full nine rings are tried.
                keyed.push_back({static_cast<int>(keyed.size()) + 1, path.node});
                name = std::to_string(keyed.back().number);
                places = placesAround(x, y, textWidth(name, kLabelFont), h);
                box = places.front();
                placed = placer.place(places, box);
            }
            if (!placed) {
                // A label put down without a free place is blocked by hand, so that later labels
                // keep off it.
                placer.block(box);
            }
            const char* group = species ? "" : " class=\"ancestor\"";
            // Clamping the line's end into the box gives the box's nearest point to it. A label on
            // the first ring is 6 pixels away and needs no leader; from the second ring, 14 pixels
            // out, it gets one.
            const double boxX = std::clamp(x, box.left, box.right);
            const double boxY = std::clamp(y, box.top, box.bottom);
            if (hypotenuse(boxX - x, boxY - y) > 10.0) {
                svg << "<line" << group << " x1=\"" << svgNumber(x) << "\" y1=\"" << svgNumber(y)
                    << "\" x2=\"" << svgNumber(boxX) << "\" y2=\"" << svgNumber(boxY)
                    << "\" stroke=\"#999\" stroke-width=\"0.7\"/>";
            }
            svg << "<text" << group << " x=\"" << svgNumber(box.left) << "\" y=\""
                << svgNumber(box.bottom - 3.0) << "\" font-size=\"" << kLabelFont << "\" fill=\""
                << (species ? speciesTextColour(path.node) : colourOf(input, path.node)) << "\""
                << (species ? " font-style=\"italic\"" : "") << ">" << escapeHtml(name) << "</text>\n";
        }
    }
    return keyed;
}

// The names of the ancestors labelled by numbers, in lines below the plot from `top`, so that the
// saved figure carries them too; the number of lines.
int writeKeyOfNumbers(std::ostream& svg, const ReportInput& input, const std::vector<KeyedLabel>& keyed,
                      double top, double width) {
    // No group is written and 0 is returned, from which the caller knows that the picture needs no
    // extra height.
    if (keyed.empty()) {
        return 0;
    }
    double x = kMarginLeft;
    int lines = 1;
    svg << "<g class=\"ancestor\">";
    for (const KeyedLabel& label : keyed) {
        // Measured before escaping, as an entity such as "&amp;" is several characters in the
        // markup but one on the screen.
        const std::string text = formatText("%i = ", label.number) + nodeName(input, label.node);
        const double w = textWidth(text, kLabelFont);
        // The first entry of a line stays there however long it is, as a break would not give it
        // more room. In a picture 400 wide, an entry of 200 moves x from 64 to 278; one of 150
        // would then end at 428, past 392, and starts a new line.
        if (x > kMarginLeft && x + w > width - 8.0) {
            x = kMarginLeft;
            ++lines;
        }
        svg << "<text x=\"" << svgNumber(x) << "\" y=\"" << svgNumber(top + kKeyLine * (lines - 1))
            << "\" font-size=\"" << kLabelFont << "\" fill=\"" << colourOf(input, label.node) << "\">"
            << escapeHtml(text) << "</text>";
        x += w + 14.0;
    }
    svg << "</g>\n";
    return lines;
}

// A sample of the line for the legend, as a small drawing of its own. It takes the same colour and
// dashes as the trajectory, but the caller's own stroke width.
void legendLine(std::ostream& page, const std::string& colour, const char* dashes, const char* width) {
    page << "<svg width=\"30\" height=\"12\"><line x1=\"1\" y1=\"6\" "
            "x2=\"29\" y2=\"6\" stroke=\""
         << colour << "\" stroke-width=\"" << width << "\"";
    if (*dashes != '\0') {
        page << " stroke-dasharray=\"" << dashes << "\"";
    }
    page << "/></svg> ";
}

// Lists the nodes of the tree in their numbering, with colourOf, dashesOf and labelOf giving the
// same look and text as in the plot. An ancestor that the plot shows by a number still has its
// full name here.
void writeLegend(std::ostream& page, const ReportInput& input) {
    page << "<div class=\"legend\">";
    bool anyFromTwo = false;
    for (int node = 0; node < input.tree.nodeCount; ++node) {
        const bool species = input.tree.isTerminal(node);
        page << (species ? "<span>" : "<span class=\"ancestor\">");
        legendLine(page, colourOf(input, node), dashesOf(input, node), species ? "3" : "2");
        // Escaped before the species markup is put around it; escaping the joined string would
        // turn those tags into text.
        const std::string name = escapeHtml(labelOf(input, node));
        page << (species ? "<i class=\"species\">" + name + "</i>" : name) << "</span>";
        anyFromTwo = anyFromTwo || fromTwoSpecimens(input, node);
    }
    page << "</div>\n";
    // The note explains the mark, so it is written just when some label carries it.
    if (anyFromTwo) {
        page << "<p class=\"note\">" << kNeverResampledMark
             << " Known from 2 specimens (dotted): the ontogeny between them is "
                "interpolated in a straight line, so its trajectory is straight whatever the species "
                "does.</p>\n";
    }
}

} // namespace

// Computes the scores, fits the plane to them, cuts the rows into one path per node, lays out the
// labels and only then writes the drawing, as its height depends on the labels.
void writeMorphospaceSection(std::ostream& page, const ReportInput& input, int number) {
    const TrajectoryConfigurations all = trajectoryConfigurations(input);
    const PrincipalComponents components = principalComponents(all.values, all.variableCount, 2);
    std::vector<std::array<double, 2>> scores;
    for (const std::vector<double>& row : components.scores) {
        // Data with fewer than two components leave short rows. A missing score counts as 0, which
        // puts the points on a straight line or in one spot, and planeOf copes with both.
        scores.push_back({row.empty() ? 0.0 : row[0], row.size() < 2 ? 0.0 : row[1]});
    }
    const std::optional<Plane> found = planeOf(scores);
    page << "<section id=\"morphospace\">\n<h2>" << number << ". Trajectories in morphospace</h2>\n";
    // planeOf has checked the scores but not the variance shares, which go into the axis names.
    // The section is already open here, so this way out has to close it as well.
    if (!found || !std::all_of(components.varianceShare.begin(), components.varianceShare.end(),
                               [](double share) { return std::isfinite(share); })) {
        writeUndrawableFigure(page, "The figure of the trajectories in morphospace");
        page << "</section>\n";
        return;
    }
    const Plane& plane = *found;
    std::vector<NodePath> paths;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        // A new path starts where the node differs from the row before. This relies on the rows of
        // a node standing together, onset first; a node whose rows were scattered would be drawn
        // as several lines, each with its own label. Row i of the scores belongs to all.node[i].
        if (paths.empty() || paths.back().node != all.node[i]) {
            paths.push_back({all.node[i], {}});
        }
        paths.back().points.push_back({plane.px(scores[i][0]), plane.py(scores[i][1])});
    }
    const double width = kMarginLeft + plane.plotWidth + kMarginRight;
    double height = kMarginTop + plane.plotHeight + kMarginBottom;
    // The labels go into a stream of their own because the opening tag, written first, must state
    // the final height, and that is known once the key has been laid out.
    std::ostringstream labels;
    const std::vector<KeyedLabel> keyed = writeLabels(labels, input, plane, paths, width, height);
    // The key starts below the height that writeLabels was given, so the two cannot meet. With a
    // plot 400 high the height is 468; two lines of key have baselines at 472 and 488, and the
    // height becomes 468 + 32 + 8 = 508.
    const int keyLines = writeKeyOfNumbers(labels, input, keyed, height + 4.0, width);
    height += kKeyLine * keyLines + (keyLines > 0 ? 8.0 : 0.0);
    // A tree whose root is itself a species has no ancestors to hide, so it gets no box.
    if (!input.tree.isTerminal(input.tree.root())) {
        page
            << "<input type=\"checkbox\" id=\"show-ancestors\" class=\"show-ancestors\" checked=\"checked\"/>"
               "<label for=\"show-ancestors\" class=\"show-ancestors\">Show the ancestors</label>\n";
    }
    page << "<figure>\n";
    std::ostringstream svg;
    svg << "<svg width=\"" << svgNumber(width) << "\" height=\"" << svgNumber(height) << "\" viewBox=\"0 0 "
        << svgNumber(width) << " " << svgNumber(height)
        << "\" role=\"img\" aria-label=\"Trajectories on the first two principal components\">\n";
    writeArrowMarkers(svg, input);
    writeAxes(svg, plane, components);
    for (const bool species : {false, true}) { // species drawn last, on top
        for (const NodePath& path : paths) {
            if (input.tree.isTerminal(path.node) == species) {
                writePath(svg, input, path);
            }
        }
    }
    // The labels come last, over the lines. The key is part of the same text and so goes into the
    // saved file.
    svg << labels.str() << "</svg>\n";
    writeFigureSvg(page, svg.str(), figureFileName(input.settings, "morphospace"));
    // Written to the page outside the svg element, so the saved figure does not contain it and
    // depends on its labels and key.
    writeLegend(page, input);
    // The caption is a format string: a percent sign added to it has to be doubled, and the two
    // values must stay in the order and of the types that %zu and %i name.
    page << formatText(
                "<figcaption>Principal components of the %zu configurations of the trajectory TPS file "
                "(every node at every aligned stage it covers; %i coordinates each). Each line runs from "
                "the node's onset (open circle) to its offset (arrow head); both axes share one scale. "
                "The sign of each component is fixed so that its largest coefficient is positive. Ancestors "
                "(internal nodes, in greys) are told apart by their dash patterns and labels; an ancestor "
                "whose "
                "name finds no room near its line is numbered, and the key under the plot names it. Untick "
                "<i>Show the ancestors</i> to see the species alone.",
                all.node.size(), all.variableCount)
         << "</figcaption>\n</figure>\n</section>\n";
}

} // namespace vorlan
