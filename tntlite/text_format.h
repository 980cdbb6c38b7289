// printf-style formatting into strings, and the way tnt writes a number in its macro output.
#pragma once

#include <string>

// The format rules the checks hold formats to: the C library's own, or the GNU ones where the
// build takes printf from a library that follows them in place of the system's.
#ifndef VORLAN_PRINTF_ARCHETYPE
#define VORLAN_PRINTF_ARCHETYPE printf
#endif

namespace tntlite {

[[gnu::format(VORLAN_PRINTF_ARCHETYPE, 1, 2)]] std::string formatText(const char* format, ...);

// Integers without decimals; other values with the fewest digits that read back exactly.
std::string formatNumber(double value);

} // namespace tntlite
