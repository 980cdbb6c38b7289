// Numbers as the input files write them: decimal numbers with optional sign, fraction and
// exponent, read up to the first character that cannot belong to one, in the "C" locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace vorlan {

// Reads the decimal number at the start of `text` (no leading blanks skipped). Returns the
// number of characters it takes, 0 when no number starts there (then `value` is left as is).
std::size_t readDecimal(std::string_view text, double& value);

// Skips leading blanks, then reads up to `most` numbers separated by blanks into `values`,
// stopping at the first text that is not a number. Returns how many were read.
int readNumbers(std::string_view text, double* values, int most);

// The integer at the start of `text` after leading blanks, as atoi reads it: 0 when there
// is none; values beyond the range of int are held at its ends.
int readInteger(std::string_view text);

} // namespace vorlan
