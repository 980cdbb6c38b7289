// Text for the results page: anything taken from the user's files (species names, paths) is
// escaped before it goes into the page's markup.
#pragma once

#include <string>
#include <string_view>

namespace vorlan {

// `text` as element content or attribute value: markup characters become entities, control
// characters that markup may not hold become U+FFFD, and bytes that are not UTF-8 are read as
// Latin-1 (older data files are often in a Windows code page), so the page is always valid.
std::string escapeHtml(std::string_view text);

} // namespace vorlan
