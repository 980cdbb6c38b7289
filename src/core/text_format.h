// printf-style formatting into strings and streams: the console texts and file formats of the
// program are printf formats ("%f" six decimals, "%.3f" three), in the "C" locale.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

// The format rules the checks hold formats to: the C library's own, or the GNU ones where the
// build takes printf from a library that follows them in place of the system's.
#ifndef VORLAN_PRINTF_ARCHETYPE
#define VORLAN_PRINTF_ARCHETYPE printf
#endif

namespace vorlan {

[[gnu::format(VORLAN_PRINTF_ARCHETYPE, 1, 2)]] std::string formatText(const char* format, ...);
[[gnu::format(VORLAN_PRINTF_ARCHETYPE, 2, 3)]] void printText(std::ostream& out, const char* format, ...);

// The text of printf's "%.*f" for `value` with `decimals` decimals (0 to 17), written at `out`,
// which holds room for kFixedTextCapacity characters; returns the end of the text. The numbers of
// the larger result files go through here by the million, without printf's cost per call.
inline constexpr int kFixedTextCapacity = 340;
char* writeFixed(char* out, double value, int decimals);

// The same text appended to `text`.
void appendFixed(std::string& text, double value, int decimals);

// A field of a comma-separated table as RFC 4180 writes it: in double quotes, with its quotes
// doubled, when it holds a comma, a quote or a line end; otherwise exactly as it is.
std::string csvField(std::string_view text);

// `text` with its letters in lower case, as the "C" locale has them: keywords, commands and file
// extensions are matched in any case.
std::string lowerCase(std::string_view text);

// Whether `text` begins with `lowerWord` (written in lower case), in any case.
bool beginsWithIgnoringCase(std::string_view text, std::string_view lowerWord);

} // namespace vorlan
