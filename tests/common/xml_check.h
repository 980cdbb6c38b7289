// A small XML well-formedness checker for tests that read the SVG files the programs write:
// one root element, matched tags, well-formed attributes, text and references.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vorlan::testing {

// The first well-formedness fault of `document`, with its byte offset; empty when well-formed.
std::string firstXmlError(std::string_view document);

// For EXPECT_TRUE(isWellFormedXml(text)): fails with the first fault found.
::testing::AssertionResult isWellFormedXml(std::string_view document);

} // namespace vorlan::testing
