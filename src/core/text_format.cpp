#include "core/text_format.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace vorlan {

namespace {

// Most texts (a coordinate of a figure, a number of a table) fit a small buffer on the stack and
// are formatted once; only longer ones are measured and formatted again.
std::string formatArguments(const char* format, std::va_list arguments) {
    std::va_list copy;
    va_copy(copy, arguments);
    char shortText[256];
    const int length = std::vsnprintf(shortText, sizeof shortText, format, copy);
    va_end(copy);
    if (length <= 0) {
        return {};
    }
    if (static_cast<std::size_t>(length) < sizeof shortText) {
        return std::string(shortText, static_cast<std::size_t>(length));
    }
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

} // namespace

std::string formatText(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::string text = formatArguments(format, arguments);
    va_end(arguments);
    return text;
}

// Short lines of numbers are written by the hundred thousand into the larger result files: they
// go to the stream straight from the stack.
void printText(std::ostream& out, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list copy;
    va_copy(copy, arguments);
    char line[256];
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof line) {
        out.write(line, length);
    } else {
        out << formatArguments(format, copy);
    }
    va_end(copy);
    va_end(arguments);
}

// std::to_chars rounds the exact binary value to the nearest decimal, ties to even, as the C
// library's printf does in the default rounding mode; only infinities and NaNs, which the two
// spell differently, are left to printf.
char* writeFixed(char* out, double value, int decimals) {
    if (!std::isfinite(value)) {
        const int length = std::snprintf(out, kFixedTextCapacity, "%.*f", decimals, value);
        return out + (length > 0 ? length : 0);
    }
    const std::to_chars_result written =
        std::to_chars(out, out + kFixedTextCapacity, value, std::chars_format::fixed, decimals);
    return written.ptr;
}

void appendFixed(std::string& text, double value, int decimals) {
    char buffer[kFixedTextCapacity];
    text.append(buffer, writeFixed(buffer, value, decimals));
}

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string field = "\"";
    for (const char c : text) {
        if (c == '"') {
            field += '"';
        }
        field += c;
    }
    return field + '"';
}

namespace {

// tolower of the "C" locale, which the program never leaves: only A to Z change.
char lowerLetter(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = lowerLetter(c);
    }
    return lower;
}

bool beginsWithIgnoringCase(std::string_view text, std::string_view lowerWord) {
    if (text.size() < lowerWord.size()) {
        return false;
    }
    for (std::size_t i = 0; i < lowerWord.size(); ++i) {
        if (lowerLetter(text[i]) != lowerWord[i]) {
            return false;
        }
    }
    return true;
}

} // namespace vorlan
