// The figures' drawings as files to save: beside every figure of the results page, a link that
// saves its SVG as a standalone file (for a paper, a slide), the same drawing with the page's font
// named in it so that it looks as it does on the page. The link carries the file in itself, so the
// page still refers to nothing outside it and works from any folder, with scripts off too.
#pragma once

#include "data/settings.h"

#include <ostream>
#include <string>
#include <string_view>

namespace vorlan {

// The font of the page's text and figures.
inline constexpr std::string_view kPageFont = R"("DejaVu Sans", "Helvetica Neue", Arial, sans-serif)";

// The name a figure's file is saved under: the output prefix without its folders, then the figure
// ("frogs_tree.svg").
std::string figureFileName(const RunSettings& settings, std::string_view figure);

// An <svg> element written for the page, made a file of its own: the SVG namespace declared, the
// page's font named, and a width given as a share of the page replaced by the drawing's own size.
std::string standaloneSvg(std::string_view pageSvg);

// `bytes` in base 64, as data: links carry them.
std::string base64Text(std::string_view bytes);

// The link that saves `fileText` as `fileName`.
void writeSvgDownload(std::ostream& page, std::string_view fileText, const std::string& fileName);

// A figure's drawing on the page (scrolled sideways where the screen is narrower), then its link
// (the drawing made standalone).
void writeFigureSvg(std::ostream& page, std::string_view pageSvg, const std::string& fileName);

} // namespace vorlan
