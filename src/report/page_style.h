// The part of the results page's stylesheet that lays out its figures and tables for the screen
// and for paper: tables that fit the column, 3D panels that turn, the links that save figures,
// and the print layout (A4: every section on a new page, every figure whole on one page, every
// table within the page's width).
#pragma once

namespace vorlan {

extern const char* const kFigureAndPrintStyle;

} // namespace vorlan
