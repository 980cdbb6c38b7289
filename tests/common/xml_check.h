// For tests that read the SVG and HTML files the programs write: the program's own XML
// well-formedness checker as a GoogleTest assertion.
#pragma once

#include "core/xml_check.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vorlan::testing {

using vorlan::firstXmlError;

// For EXPECT_TRUE(isWellFormedXml(text)): fails with the first fault found.
::testing::AssertionResult isWellFormedXml(std::string_view document);

} // namespace vorlan::testing
