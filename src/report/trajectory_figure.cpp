#include "report/trajectory_figure.h"

#include "report/figure_svg.h"
#include "report/html_text.h"
#include "report/report_svg.h"
#include "results/trajectory_drawing.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

namespace vorlan {

namespace {

// The room beyond the last coordinate: the end marks are 40 pixels wide about their x, and the
// grid's dashes end a little below its last row.
constexpr double kRoom = 40.0;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// The number of the attribute value that starts at `at`, or -1.
double valueAt(std::string_view text, std::size_t at) {
    const std::string digits(text.substr(at, std::min<std::size_t>(32, text.size() - at)));
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    return end == digits.c_str() ? -1.0 : value;
}

} // namespace

double drawnReach(std::string_view drawing, char axis) {
    double reach = 0.0;
    for (std::size_t at = drawing.find(axis); at != std::string_view::npos; at = drawing.find(axis, at + 1)) {
        if (at == 0 || !isSpace(drawing[at - 1])) {
            continue;
        }
        std::size_t i = at + 1;
        if (i < drawing.size() && (drawing[i] == '1' || drawing[i] == '2')) {
            ++i;
        }
        while (i < drawing.size() && isSpace(drawing[i])) {
            ++i;
        }
        if (i >= drawing.size() || drawing[i] != '=') {
            continue;
        }
        ++i;
        while (i < drawing.size() && isSpace(drawing[i])) {
            ++i;
        }
        if (i < drawing.size() && drawing[i] == '"') {
            reach = std::max(reach, valueAt(drawing, i + 1));
        }
    }
    return reach;
}

void writeTrajectoryDrawingFigure(std::ostream& page, const ReportInput& input) {
    std::ostringstream file;
    writeTrajectoryDrawing(file, input.reconstruction, input.data, input.tree);
    const std::string drawing = file.str();
    // The page's copy is given a view box that ends where the drawing does (the file leaves more
    // than half its width blank), so that it scales to the column; the file is saved as written.
    const std::size_t height = drawing.find("height=\"");
    if (drawing.rfind("<svg width=\"5001\" ", 0) != 0 || height == std::string::npos) {
        return;
    }
    const double right = std::min(5001.0, drawnReach(drawing, 'x') + kRoom);
    const double bottom = std::min(valueAt(drawing, height + 8), drawnReach(drawing, 'y') + kRoom);
    std::string shown = drawing;
    // The view box first, then the width and height it has, in place of the file's.
    const std::size_t sizeEnd = shown.find('"', height + 8) + 1;
    shown.replace(4, sizeEnd - 4,
                  " viewBox=\"0 0 " + svgNumber(right) + " " + svgNumber(bottom) + "\" width=\"" +
                      svgNumber(right) + "\" height=\"" + svgNumber(bottom) + "\"");
    const std::string name = escapeHtml(input.settings.outputPrefix + "_traj.svg");
    page << "<figure>\n<img class=\"drawing\" alt=\"The trajectory drawing " << name
         << "\" src=\"data:image/svg+xml;base64," << base64Text(shown) << "\"/>\n";
    writeSvgDownload(page, drawing, figureFileName(input.settings, "traj"));
    page << "<figcaption>The same ontogenies as TNT's script draws them in <code>" << name
         << "</code> (5001 pixels wide), scaled here to the page.</figcaption>\n</figure>\n";
}

} // namespace vorlan
