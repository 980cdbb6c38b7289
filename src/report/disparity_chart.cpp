// The disparity among the species along the aligned stages, as a line chart of the disparity
// table.
#include "core/text_format.h"
#include "report/figure_svg.h"
#include "report/report_sections.h"
#include "report/report_svg.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan {

namespace {

constexpr double kLeft = 70.0;
constexpr double kChartTop = 16.0;
constexpr double kPlotHeight = 260.0;
constexpr double kBottom = 56.0;
// A value resting on fewer terms than this (species for -d var, pairs for -d pair, that is fewer
// than three species either way) is marked as thin.
constexpr int kFewestSoundTerms = 3;
const char* const kPointColour = "#1f77b4";

// The species behind a count of terms: the count itself for -d var, n with n(n-1)/2 = pairs for -d pair.
int speciesBehind(int terms, bool pairMode) {
    if (!pairMode) {
        return terms;
    }
    int n = 1;
    while (n * (n - 1) / 2 < terms) {
        ++n;
    }
    return n;
}

// A point whose area grows with the terms it rests on, its count written above it; a thin one is
// hollow.
void writePoint(std::ostream& page, double x, double y, int k, const StageDisparity& stage, bool pairMode) {
    const bool thin = stage.pairCount < kFewestSoundTerms;
    const double radius =
        std::min(9.0, 2.5 + 1.2 * std::sqrt(static_cast<double>(std::max(stage.pairCount, 0))));
    page << "<circle cx=\"" << svgNumber(x) << "\" cy=\"" << svgNumber(y) << "\" r=\"" << svgNumber(radius)
         << "\" fill=\"" << (thin ? "white" : kPointColour) << "\" stroke=\"" << kPointColour
         << "\" stroke-width=\"2\"><title>"
         << formatText("stage %i: %f, from %i %s (%i species)%s", k, stage.disparity, stage.pairCount,
                       pairMode ? (stage.pairCount == 1 ? "pair" : "pairs") : "species",
                       speciesBehind(stage.pairCount, pairMode), thin ? ", fewer than 3 species" : "")
         << "</title></circle><text x=\"" << svgNumber(x) << "\" y=\"" << svgNumber(y - radius - 4.0)
         << "\" text-anchor=\"middle\" font-size=\"10\" fill=\"#444\">" << stage.pairCount << "</text>\n";
}

} // namespace

void writeDisparitySection(std::ostream& page, const ReportInput& input, int number) {
    std::vector<double> disparity;
    for (const StageDisparity& stage : input.reconstruction.stageDisparity) {
        disparity.push_back(stage.disparity);
    }
    const int stages = static_cast<int>(disparity.size());
    double highest = 0.0;
    for (const double value : disparity) {
        if (value != kNoDisparity) {
            // A value that is not a number leaves the chart without a scale.
            highest =
                std::isfinite(value) ? std::max(highest, value) : std::numeric_limits<double>::infinity();
        }
    }
    // A little room above the highest point, so that it does not sit on the frame.
    const double top = highest > 0.0 ? highest * 1.08 : 1.0;
    page << "<section id=\"disparity\">\n<h2>" << number << ". Disparity along the aligned stages</h2>\n";
    if (!figureScale(kPlotHeight, top)) {
        writeUndrawableFigure(page, "The chart of the disparity");
        page << "</section>\n";
        return;
    }
    const std::vector<double> ticks = niceTicks(0.0, top, 5);
    const double stageWidth = std::clamp(720.0 / std::max(stages, 1), 26.0, 72.0);
    const double plotWidth = stageWidth * stages;
    const double width = kLeft + plotWidth + 24.0;
    const double height = kChartTop + kPlotHeight + kBottom;
    const auto px = [&](double stage) { return kLeft + stageWidth * (stage + 0.5); };
    const auto py = [&](double value) { return kChartTop + kPlotHeight * (1.0 - value / top); };
    const bool pairMode = input.settings.disparityMode == DisparityMode::Pair;

    page << "<figure>\n";
    std::ostringstream svg;
    svg << "<svg width=\"" << svgNumber(width) << "\" height=\"" << svgNumber(height) << "\" viewBox=\"0 0 "
        << svgNumber(width) << " " << svgNumber(height)
        << "\" role=\"img\" aria-label=\"Disparity along the aligned stages\">\n";
    svg << "<rect x=\"" << svgNumber(kLeft) << "\" y=\"" << svgNumber(kChartTop) << "\" width=\""
        << svgNumber(plotWidth) << "\" height=\"" << svgNumber(kPlotHeight)
        << "\" fill=\"none\" stroke=\"#999\"/>\n";
    for (const double tick : ticks) {
        svg << "<line x1=\"" << svgNumber(kLeft) << "\" y1=\"" << svgNumber(py(tick)) << "\" x2=\""
            << svgNumber(kLeft + plotWidth) << "\" y2=\"" << svgNumber(py(tick))
            << "\" stroke=\"#eee\"/><text x=\"" << svgNumber(kLeft - 6.0) << "\" y=\""
            << svgNumber(py(tick) + 3.5) << "\" text-anchor=\"end\" font-size=\"10\" fill=\"#444\">"
            << tickText(tick) << "</text>\n";
    }
    for (int k = 0; k < stages; ++k) {
        svg << "<text x=\"" << svgNumber(px(k)) << "\" y=\"" << svgNumber(kChartTop + kPlotHeight + 15.0)
            << "\" text-anchor=\"middle\" font-size=\"10\" fill=\"#444\">" << k << "</text>\n";
    }
    // A stage without a value breaks the line.
    std::string segment;
    const auto flush = [&] {
        if (!segment.empty()) {
            svg << "<polyline fill=\"none\" stroke=\"" << kPointColour << "\" stroke-width=\"2.2\" points=\""
                << segment << "\"/>\n";
            segment.clear();
        }
    };
    for (int k = 0; k < stages; ++k) {
        const double value = disparity[static_cast<std::size_t>(k)];
        if (value == kNoDisparity) {
            flush();
            continue;
        }
        segment += svgNumber(px(k)) + "," + svgNumber(py(value)) + " ";
    }
    flush();
    for (int k = 0; k < stages; ++k) {
        const StageDisparity& stage = input.reconstruction.stageDisparity[static_cast<std::size_t>(k)];
        if (stage.disparity != kNoDisparity) {
            writePoint(svg, px(k), py(stage.disparity), k, stage, pairMode);
        }
    }
    svg << "<text x=\"" << svgNumber(kLeft + plotWidth / 2.0) << "\" y=\"" << svgNumber(height - 12.0)
        << "\" text-anchor=\"middle\" font-size=\"13\">Aligned stage</text>\n<text transform=\"translate(16 "
        << svgNumber(kChartTop + kPlotHeight / 2.0)
        << ") rotate(-90)\" text-anchor=\"middle\" font-size=\"13\">"
        << (pairMode ? "Mean distance between species" : "Variance of distances to the consensus")
        << "</text>\n</svg>\n";
    writeFigureSvg(page, svg.str(), figureFileName(input.settings, "disparity"));
    page << "<figcaption>The disparity table of this run ("
         << (pairMode ? "-d pair: the mean distance over all pairs of species"
                      : "-d var: the variance of the species' distances to their consensus")
         << " at each aligned stage). Stages without a value are left out. The number above each point, "
            "and its size, give the "
         << (pairMode ? "pairs of species" : "species")
         << " it rests on; a hollow point rests on fewer than 3 species and says little.</figcaption>\n"
            "</figure>\n</section>\n";
}

} // namespace vorlan
