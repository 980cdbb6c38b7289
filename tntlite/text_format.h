// printf-style formatting into strings, and the way tnt writes a number in its macro output.
#pragma once

#include <string>

namespace tntlite {

[[gnu::format(printf, 1, 2)]] std::string formatText(const char* format, ...);

// Integers without decimals; other values with the fewest digits that read back exactly.
std::string formatNumber(double value);

} // namespace tntlite
