#include "data/number_text.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/line_reader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace vorlan {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// from_chars reads the form [-]digits[.digits][(e|E)[+-]digits] that the files write, but also
// "inf" and "nan", and no leading "+". A number here opens with a digit or a point after its sign.
bool opensNumber(std::string_view text) {
    const std::size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    return at < text.size() && (isDigit(text[at]) || text[at] == '.');
}

// Every integer of up to 15 digits is a double, and so is every power of ten up to 1e15.
constexpr int kExactDigits = 15;
constexpr double kExactPowersOfTen[kExactDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Coordinates are mostly short decimals ("-0.612738"). Without an exponent and with at most 15
// digits, the digits as an integer and the power of ten of the fraction are both exact, so one
// division rounds the quotient as strtod rounds the number. Returns 0 for any other number.
std::size_t readShortDecimal(std::string_view text, double& value) {
    std::size_t at = text[0] == '+' || text[0] == '-' ? 1 : 0;
    std::uint64_t digits = 0;
    int count = 0;
    int fractionDigits = 0;
    for (; at < text.size() && isDigit(text[at]) && count <= kExactDigits; ++at, ++count) {
        digits = digits * 10 + static_cast<std::uint64_t>(text[at] - '0');
    }
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && isDigit(text[at]) && count <= kExactDigits; ++at, ++count) {
            digits = digits * 10 + static_cast<std::uint64_t>(text[at] - '0');
            ++fractionDigits;
        }
    }
    const bool exponentFollows = at < text.size() && (text[at] == 'e' || text[at] == 'E');
    if (count == 0 || count > kExactDigits || exponentFollows) {
        return 0;
    }
    const double magnitude = static_cast<double>(digits) / kExactPowersOfTen[fractionDigits];
    value = text[0] == '-' ? -magnitude : magnitude;
    return at;
}

// Beyond the range of a double from_chars gives no value where strtod gives infinity, or a
// denormal or zero: those numbers go to strtod.
double valueBeyondRange(std::string_view number) {
    return std::strtod(std::string(number).c_str(), nullptr);
}

// The grammar of readDecimal admits no "inf" or "nan": a value that is not finite overflowed.
void requireInRange(std::string_view number, double value, const NumberPlace& place) {
    if (!std::isfinite(value)) {
        throw RunError(formatText("\nError! Value \"%s\" at line %i of %s is out of range",
                                  std::string(number).c_str(), place.line, place.source.c_str()));
    }
}

// Skips blanks before each number and stops at the first text that is not one.
template <typename ReadOne>
int readEachNumber(std::string_view text, double* values, int most, ReadOne readOne) {
    int count = 0;
    std::size_t at = 0;
    while (count < most) {
        at += static_cast<std::size_t>(skipBlanks(text.substr(at)));
        const std::size_t length = readOne(text.substr(at), values[count]);
        if (length == 0) {
            break;
        }
        at += length;
        ++count;
    }
    return count;
}

} // namespace

std::size_t readDecimal(std::string_view text, double& value) {
    if (!opensNumber(text)) {
        return 0;
    }
    if (const std::size_t length = readShortDecimal(text, value); length > 0) {
        return length;
    }
    const char* const first = text.data();
    const char* const digits = first[0] == '+' ? first + 1 : first;
    double read = 0.0;
    const auto [end, problem] = std::from_chars(digits, first + text.size(), read);
    if (problem == std::errc::invalid_argument) {
        return 0; // a sign or point without digits
    }
    const auto length = static_cast<std::size_t>(end - first);
    value = problem == std::errc() ? read : valueBeyondRange(text.substr(0, length));
    return length;
}

int readNumbers(std::string_view text, double* values, int most) {
    return readEachNumber(text, values, most,
                          [](std::string_view rest, double& value) { return readDecimal(rest, value); });
}

void refuseDecimalComma(std::string_view text, std::size_t length, const NumberPlace& place) {
    if (length == 0 || length + 1 >= text.size() || text[length] != ',' || !isDigit(text[length + 1])) {
        return;
    }
    const std::size_t wordEnd = text.find_first_of(" \t\r\n");
    throw RunError(formatText("\nError! Value \"%s\" at line %i of %s is not a number",
                              std::string(text.substr(0, wordEnd)).c_str(), place.line,
                              place.source.c_str()));
}

void refuseDecimalCommaAfterBlanks(std::string_view text, const NumberPlace& place) {
    text.remove_prefix(static_cast<std::size_t>(skipBlanks(text)));
    double value = 0.0;
    refuseDecimalComma(text, readDecimal(text, value), place);
}

bool isMissingToken(std::string_view word) {
    return word == "NA" || word == "?";
}

namespace {

// The length of the missing-coordinate mark that opens `text`, as a word of its own; 0 for none.
std::size_t missingTokenLength(std::string_view text) {
    const std::size_t end = std::min(text.find_first_of(" \t\r\n"), text.size());
    return isMissingToken(text.substr(0, end)) ? end : 0;
}

} // namespace

std::size_t readFiniteDecimal(std::string_view text, double& value, const NumberPlace& place) {
    if (place.missingTokens) {
        if (const std::size_t length = missingTokenLength(text); length > 0) {
            value = std::numeric_limits<double>::quiet_NaN();
            return length;
        }
    }
    double read = value;
    const std::size_t length = readDecimal(text, read);
    if (length > 0) {
        refuseDecimalComma(text, length, place);
        requireInRange(text.substr(0, length), read, place);
        value = read;
    }
    return length;
}

int readFiniteNumbers(std::string_view text, double* values, int most, const NumberPlace& place) {
    return readEachNumber(text, values, most, [&place](std::string_view rest, double& value) {
        return readFiniteDecimal(rest, value, place);
    });
}

double readTableValue(std::string_view word, const NumberPlace& place) {
    if (place.missingTokens && isMissingToken(word)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    double value = 0.0;
    if (word.empty() || readDecimal(word, value) != word.size()) {
        throw RunError(formatText("\nError! Value \"%s\" at line %i of %s is not a number",
                                  std::string(word).c_str(), place.line, place.source.c_str()));
    }
    requireInRange(word, value, place);
    return value;
}

double readTableAge(std::string_view word, const NumberPlace& place) {
    const double age = readTableValue(word, place);
    if (age < 0.0) {
        throw RunError(formatText("\nError! Age \"%s\" at line %i of %s is negative",
                                  std::string(word).c_str(), place.line, place.source.c_str()));
    }
    return age;
}

int readInteger(std::string_view text) {
    std::size_t at = static_cast<std::size_t>(skipBlanks(text));
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    long long value = 0;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        if (value <= static_cast<long long>(INT_MAX) + 1) {
            value = value * 10 + (text[at] - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

} // namespace vorlan
