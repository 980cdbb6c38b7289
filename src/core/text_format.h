// printf-style formatting into strings and streams: the console texts and file formats of the
// program are printf formats ("%f" six decimals, "%.3f" three), in the "C" locale.
#pragma once

#include <ostream>
#include <string>

namespace vorlan {

[[gnu::format(printf, 1, 2)]] std::string formatText(const char* format, ...);
[[gnu::format(printf, 2, 3)]] void printText(std::ostream& out, const char* format, ...);

} // namespace vorlan
