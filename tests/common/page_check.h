// For tests of the results page: that it refers to nothing outside itself, and that every figure
// on it carries the link that saves it as a standalone SVG file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vorlan::testing {

// The page with the contents of its data: links taken out (they hold the saved files): src="data:".
std::string withoutDataLinks(std::string_view html);

// The bytes of a base-64 text.
std::string fromBase64(std::string_view text);

// No "http", "//" or "src=" outside data: links, no <link> element.
::testing::AssertionResult refersToNothingOutside(std::string_view html);

// Every <figure> holds exactly one SVG download whose file is a well-formed standalone SVG that
// names the SVG namespace and (but for the run's own trajectory drawing, saved as written) the
// page's font; every file name is different.
::testing::AssertionResult everyFigureCanBeSaved(std::string_view html);

} // namespace vorlan::testing
