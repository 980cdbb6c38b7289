/*
 * Escapes page text through the shared markup escaper, quotes included.
 */
#include "report/html_text.h"

#include "core/markup_text.h"

namespace vorlan {

std::string escapeHtml(std::string_view text) {
    return escapeMarkup(text, MarkupQuotes::Escaped);
}

} // namespace vorlan
