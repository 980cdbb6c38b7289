// Text from the user's files (species names, paths) inside XML markup: the results page and the
// drawings of a run. Whatever bytes a name holds, the document stays well-formed and valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vorlan {

// Whether quotes are written as entities too, as attribute values need.
enum class MarkupQuotes { Kept, Escaped };

// `text` as element content (or, with quotes escaped, as an attribute value): "&", "<" and ">"
// become entities, control characters that XML may not hold become U+FFFD, and bytes that are
// not UTF-8 are read as Latin-1 (older data files are often in a Windows code page) and written
// as character references. Valid UTF-8 without markup characters is left byte for byte.
std::string escapeMarkup(std::string_view text, MarkupQuotes quotes);

} // namespace vorlan
