// A small XML well-formedness checker for the drawings TNT writes and the pages and drawings of
// a run: one root element, matched tags, well-formed attributes, text and references.
#pragma once

#include <string>
#include <string_view>

namespace vorlan {

// The first well-formedness fault of `document`, with its byte offset; empty when well-formed.
std::string firstXmlError(std::string_view document);

} // namespace vorlan
