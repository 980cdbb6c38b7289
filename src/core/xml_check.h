// A small XML well-formedness checker for the drawings TNT writes and the pages and drawings of
// a run: one root element, matched tags, well-formed attributes, text and references.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vorlan {

// The first well-formedness fault of `document`, with its byte offset; empty when well-formed.
std::string firstXmlError(std::string_view document);

// A check of one attribute (its element, name and value as written between the quotes): what is
// wrong with it, or "" when nothing is.
using AttributeCheck =
    std::function<std::string(std::string_view element, std::string_view name, std::string_view value)>;

// The same, with every attribute also put to `check`; its fault comes with the attribute's offset.
std::string firstXmlError(std::string_view document, const AttributeCheck& check);

} // namespace vorlan
