/*
 * Turns arbitrary bytes into markup text in one pass from left to right. ASCII bytes are escaped
 * or copied one at a time, while each byte from 0x80 up is first tested as the start of a UTF-8
 * sequence, which is copied whole if well-formed and otherwise gives up a single byte as a
 * character reference.
 */
#include "core/markup_text.h"

#include "core/text_format.h"

namespace vorlan {

namespace {

// The length of the well-formed UTF-8 sequence at `at`, 0 when there is none.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned int codePoint = 0;
    // 0xC0 and 0xC1 could only start overlong forms and 0xF5 upwards only values past the Unicode
    // range, so they are no leads. For C3 A9 the lead gives 3, and the loop below makes (3 << 6) |
    // 0x29 = 0xE9.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u) {
            return 0;
        }
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    const unsigned int smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The bytes E0 80 80 decode to 0, under the 0x800 that three bytes must reach, and are
    // refused.
    if (codePoint < smallest[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) ||
        codePoint > 0x10FFFF) {
        return 0;
    }
    return length;
}

} // namespace

std::string escapeMarkup(std::string_view text, MarkupQuotes quotes) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            const std::size_t length = utf8SequenceLength(text, i);
            if (length == 0) {
                // Only this byte is used up, so the next one is judged afresh: E9 followed by "<"
                // gives "&#xE9;" and then "&lt;".
                escaped += formatText("&#x%X;", static_cast<unsigned int>(byte));
                ++i;
            } else {
                escaped.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += quotes == MarkupQuotes::Escaped ? "&quot;" : "\"";
            break;
        case '\'':
            escaped += quotes == MarkupQuotes::Escaped ? "&#39;" : "'";
            break;
        default:
            // Tab and line feed are the only characters below 0x20 that pass; carriage return and
            // 0x7F are replaced too.
            if ((byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7F) {
                escaped += "&#xFFFD;";
            } else {
                escaped += c;
            }
        }
        ++i;
    }
    return escaped;
}

} // namespace vorlan
