// Numbers as the input files write them: decimal numbers with optional sign, fraction and
// exponent, read up to the first character that cannot belong to one, in the "C" locale.
#pragma once

#include <cstddef>
#include <string>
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

// Where a number stands in an input file, for the messages that refuse it.
struct NumberPlace {
    const std::string& source;
    int line = 0;
    bool missingTokens = false; // a coordinate may be NA or ?, read as NaN (--missing)
};

// Whether `word` is one of the marks of a missing coordinate: NA or ?.
bool isMissingToken(std::string_view word);

// The checked forms of the readers above, used wherever a number comes from an input file: a
// number beyond the range of a double (1e309, which would read as infinity) is refused with a
// RunError naming the file, the line and the value, and so is a number written with a decimal
// comma (see refuseDecimalComma).
std::size_t readFiniteDecimal(std::string_view text, double& value, const NumberPlace& place);
int readFiniteNumbers(std::string_view text, double* values, int most, const NumberPlace& place);

// A number followed by a comma and a digit ("30,698", "-0,112650") is written with a decimal
// comma: read up to the comma it would be another number (30, -0), so it is refused with the
// message a text table gives a value that is not a number. `text` begins with the number, which
// takes `length` characters.
void refuseDecimalComma(std::string_view text, std::size_t length, const NumberPlace& place);

// The same for the number that `text` holds after its leading blanks, if any (a count, a scale).
void refuseDecimalCommaAfterBlanks(std::string_view text, const NumberPlace& place);

// One value of a text table: the whole word must be a number within range (or, where the place
// allows it, a missing-coordinate mark, read as NaN). A word that only
// begins with one ("0,1" written with a decimal comma, "12abc") is refused, not read in part.
double readTableValue(std::string_view word, const NumberPlace& place);

// An age of a text table: a table value that is not negative.
double readTableAge(std::string_view word, const NumberPlace& place);

} // namespace vorlan
