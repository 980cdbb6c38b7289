#include "report/report_svg.h"

#include "core/portable_math.h"
#include "core/text_format.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorlan {

std::string svgNumber(double value) {
    std::string text;
    appendFixed(text, value, 1);
    if (text == "-0.0") {
        text = "0.0";
    }
    return text;
}

std::optional<double> figureScale(double length, double span) {
    if (!std::isfinite(span) || !(span > 0.0)) {
        return std::nullopt;
    }
    const double scale = length / span;
    if (!std::isfinite(scale)) {
        return std::nullopt;
    }
    return scale;
}

void writeUndrawableFigure(std::ostream& page, const std::string& figure) {
    page << "<p class=\"note\">" << figure
         << " cannot be drawn: its values are too large or too small to be placed on a scale.</p>\n";
}

std::string signedStages(double change) {
    if (change == 0.0) {
        return "0";
    }
    const std::string magnitude = tickText(std::abs(change));
    return (change < 0.0 ? "\u2212" : "+") + magnitude;
}

namespace {

struct Rgb {
    double r, g, b;
};

std::string rgbText(const Rgb& c) {
    return formatText("#%02x%02x%02x", static_cast<unsigned int>(std::lround(c.r)),
                      static_cast<unsigned int>(std::lround(c.g)),
                      static_cast<unsigned int>(std::lround(c.b)));
}

Rgb mix(const Rgb& from, const Rgb& to, double t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t};
}

} // namespace

std::string changeColour(double change, double largest) {
    const Rgb neutral{200, 200, 200};
    const Rgb earliest{179, 88, 6};  // deep orange
    const Rgb latest{84, 39, 136};   // deep purple
    const Rgb earlier{240, 163, 60}; // the lightest shade a change takes, still far from grey
    const Rgb later{150, 130, 200};
    if (change == 0.0 || largest <= 0.0) {
        return rgbText(neutral);
    }
    const double t = largest <= 1.0 ? 1.0 : (std::min(std::abs(change), largest) - 1.0) / (largest - 1.0);
    return rgbText(change < 0.0 ? mix(earlier, earliest, t) : mix(later, latest, t));
}

namespace {

// Paul Tol's "muted" scheme: nine colours that stay apart for readers with any common colour
// vision deficiency and on grey-scale paper. Indigo and rose first, the two most distinct.
constexpr std::array<Rgb, 9> kSpeciesPalette = {{{51, 34, 136},
                                                 {204, 102, 119},
                                                 {17, 119, 51},
                                                 {221, 204, 119},
                                                 {136, 204, 238},
                                                 {136, 34, 85},
                                                 {68, 170, 153},
                                                 {153, 153, 51},
                                                 {170, 68, 153}}};

const Rgb& paletteEntry(int i) {
    return kSpeciesPalette[static_cast<std::size_t>(i) % kSpeciesPalette.size()];
}

} // namespace

std::string speciesColour(int i) {
    return rgbText(paletteEntry(i));
}

std::string speciesTextColour(int i) {
    // The light colours of the scheme (sand, cyan) are too pale for text on white.
    return rgbText(mix(paletteEntry(i), {0, 0, 0}, 0.35));
}

std::vector<double> niceTicks(double low, double high, int count) {
    if (!(high > low)) {
        return {low};
    }
    const double rough = (high - low) / std::max(count, 1);
    const double magnitude = powerOfTen(static_cast<int>(std::floor(decimalLogarithm(rough))));
    double step = magnitude;
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= rough) {
            break;
        }
    }
    // Near the ends of the doubles a step can round to 0 or overflow: no ticks can be counted then.
    if (!(step > 0.0) || !std::isfinite(step)) {
        return {low};
    }
    std::vector<double> ticks;
    for (double tick = std::ceil(low / step) * step; tick <= high + step * 1e-9; tick += step) {
        ticks.push_back(std::abs(tick) < step * 1e-9 ? 0.0 : tick);
    }
    return ticks;
}

std::string tickText(double value) {
    std::string text = formatText("%.6g", value);
    if (text == "-0") {
        text = "0";
    }
    return text;
}

double textWidth(std::string_view text, double fontSize) {
    // Count characters, not bytes: continuation bytes of UTF-8 add no width.
    double characters = 0.0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0u) != 0x80u) {
            characters += 1.0;
        }
    }
    return characters * fontSize * 0.6;
}

namespace {

// Cells a little larger than a label's height, so that a label or a mark spans few of them.
constexpr double kCellSize = 16.0;
// Boxes spanning more cells than this, or lying farther out than the grid reaches, are checked
// against every candidate instead.
constexpr std::int64_t kMostCellsAcross = 64;
constexpr double kGridReach = 1e8;

bool overlaps(const LabelPlacer::Box& a, const LabelPlacer::Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

// Two boxes that overlap share an inner point, and the cell holding it is in both ranges: so a box
// need only be checked against those filed in the cells it spans.
std::optional<LabelPlacer::Cells> LabelPlacer::cellsOf(const Box& box) {
    for (const double side : {box.left, box.top, box.right, box.bottom}) {
        if (!(std::abs(side) <= kGridReach)) {
            return std::nullopt;
        }
    }
    const Cells cells{static_cast<std::int64_t>(std::floor(box.left / kCellSize)),
                      static_cast<std::int64_t>(std::floor(box.top / kCellSize)),
                      static_cast<std::int64_t>(std::floor(box.right / kCellSize)),
                      static_cast<std::int64_t>(std::floor(box.bottom / kCellSize))};
    if (cells.right - cells.left >= kMostCellsAcross || cells.bottom - cells.top >= kMostCellsAcross) {
        return std::nullopt;
    }
    return cells;
}

std::uint64_t LabelPlacer::cellKey(std::int64_t column, std::int64_t row) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(column)) << 32U) |
           static_cast<std::uint32_t>(row);
}

void LabelPlacer::block(const Box& box) {
    const std::size_t index = boxes_.size();
    boxes_.push_back(box);
    const std::optional<Cells> cells = cellsOf(box);
    if (!cells) {
        unindexed_.push_back(index);
        return;
    }
    for (std::int64_t column = cells->left; column <= cells->right; ++column) {
        for (std::int64_t row = cells->top; row <= cells->bottom; ++row) {
            cells_[cellKey(column, row)].push_back(index);
        }
    }
}

bool LabelPlacer::isFree(const Box& candidate) const {
    const auto clear = [&](std::size_t index) { return !overlaps(candidate, boxes_[index]); };
    const std::optional<Cells> cells = cellsOf(candidate);
    if (!cells) {
        return std::none_of(boxes_.begin(), boxes_.end(),
                            [&](const Box& taken) { return overlaps(candidate, taken); });
    }
    if (!std::all_of(unindexed_.begin(), unindexed_.end(), clear)) {
        return false;
    }
    for (std::int64_t column = cells->left; column <= cells->right; ++column) {
        for (std::int64_t row = cells->top; row <= cells->bottom; ++row) {
            const auto found = cells_.find(cellKey(column, row));
            if (found != cells_.end() && !std::all_of(found->second.begin(), found->second.end(), clear)) {
                return false;
            }
        }
    }
    return true;
}

bool LabelPlacer::place(const std::vector<Box>& candidates, Box& chosen) {
    for (const Box& candidate : candidates) {
        if (isFree(candidate)) {
            block(candidate);
            chosen = candidate;
            return true;
        }
    }
    return false;
}

} // namespace vorlan
