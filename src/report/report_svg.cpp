#include "report/report_svg.h"

#include "core/text_format.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorlan {

std::string svgNumber(double value) {
    std::string text = formatText("%.1f", value);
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
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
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

bool LabelPlacer::place(const std::vector<Box>& candidates, Box& chosen) {
    for (const Box& candidate : candidates) {
        const bool free = std::none_of(boxes_.begin(), boxes_.end(), [&](const Box& taken) {
            return candidate.left < taken.right && taken.left < candidate.right &&
                   candidate.top < taken.bottom && taken.top < candidate.bottom;
        });
        if (free) {
            boxes_.push_back(candidate);
            chosen = candidate;
            return true;
        }
    }
    return false;
}

} // namespace vorlan
