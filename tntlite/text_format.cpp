/*
 * Formats printf-style text into strings and writes a double as short text that still reads back
 * as the same value.
 */
#include "text_format.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tntlite {

std::string formatText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    // Measuring uses up an argument list, so it runs on a copy and the writing pass keeps the
    // original.
    va_copy(copy, arguments);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 0) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    va_end(arguments);
    return std::string(buffer.data());
}

std::string formatNumber(double value) {
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::trunc(value)) {
        // Negative zero compares equal to zero, so it prints without its sign.
        return formatText("%.0f", value == 0.0 ? 0.0 : value);
    }
    // 0.1 stops at six digits and a third at sixteen; NaN never equals itself and falls through.
    for (int digits = 6; digits <= 17; ++digits) {
        const std::string text = formatText("%.*g", digits, value);
        if (std::strtod(text.c_str(), nullptr) == value) {
            return text;
        }
    }
    return formatText("%.17g", value);
}

} // namespace tntlite
