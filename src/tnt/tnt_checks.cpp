#include "tnt/tnt_checks.h"

#include "core/errors.h"
#include "core/safe_files.h"
#include "core/text_format.h"
#include "core/xml_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

namespace vorlan {

namespace {

// The root element of a drawing, after an optional XML declaration, comments and blanks.
bool opensWithSvgRoot(const std::string& document) {
    std::size_t at = 0;
    while ((at = document.find('<', at)) != std::string::npos) {
        if (document.compare(at, 2, "<?") == 0 || document.compare(at, 2, "<!") == 0) {
            ++at;
            continue;
        }
        return document.compare(at, 4, "<svg") == 0;
    }
    return false;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number or word starts where no name, colour or number runs on from before.
bool startsToken(std::string_view value, std::size_t at) {
    if (at == 0) {
        return true;
    }
    const char before = value[at - 1];
    return !isLetter(before) && !isDigit(before) && before != '_' && before != '#' && before != '.';
}

// The length of the number at `at` ([+-]digits[.digits][e[+-]digits]), 0 when none starts there.
std::size_t numberLength(std::string_view value, std::size_t at) {
    std::size_t end = at;
    if (end < value.size() && (value[end] == '+' || value[end] == '-')) {
        ++end;
    }
    std::size_t digits = 0;
    for (; end < value.size() && (isDigit(value[end]) || value[end] == '.'); ++end) {
        digits += isDigit(value[end]) ? 1 : 0;
    }
    if (digits == 0) {
        return 0;
    }
    if (end < value.size() && (value[end] == 'e' || value[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < value.size() && (value[exponent] == '+' || value[exponent] == '-')) {
            ++exponent;
        }
        if (exponent < value.size() && isDigit(value[exponent])) {
            for (end = exponent; end < value.size() && isDigit(value[end]); ++end) {
            }
        }
    }
    return end - at;
}

std::string lowerWord(std::string_view value, std::size_t at) {
    std::string word;
    for (; at < value.size() && isLetter(value[at]); ++at) {
        word += static_cast<char>(value[at] | 0x20);
    }
    return word;
}

// Attributes that hold coordinates, lengths or lists of them, each a number with an optional unit.
bool holdsOnlyNumbers(std::string_view name) {
    for (const std::string_view numeric :
         {"x", "y", "x1", "y1", "x2", "y2", "cx", "cy", "r", "rx", "ry", "dx", "dy", "points", "viewBox"}) {
        if (name == numeric) {
            return true;
        }
    }
    return false;
}

// What is wrong with the numbers of one attribute of a drawing: a number beyond the doubles (1e999),
// "nan" or "inf" where a number goes, or, in a coordinate, text that is not a number; "" when
// nothing is. Path data may hold its one-letter commands.
std::string drawingNumberFault(std::string_view name, std::string_view value) {
    const bool numbersOnly = holdsOnlyNumbers(name);
    const bool pathData = name == "d";
    for (std::size_t at = 0; at < value.size();) {
        if (!startsToken(value, at)) {
            ++at;
            continue;
        }
        const std::size_t length = numberLength(value, at);
        if (length > 0) {
            const std::string number(value.substr(at, length));
            if (!std::isfinite(std::strtod(number.c_str(), nullptr))) {
                return std::string(name) + "=\"" + std::string(value) +
                       "\" holds a number that is not finite";
            }
            at += length;
            // A unit may follow a length ("12px", "50%").
            while (at < value.size() && (isLetter(value[at]) || value[at] == '%')) {
                ++at;
            }
            continue;
        }
        const std::size_t wordAt = at + (value[at] == '+' || value[at] == '-' ? 1 : 0);
        const std::string word = lowerWord(value, wordAt);
        const bool notANumber = word == "nan" || word == "inf" || word == "infinity";
        const bool strayText = (numbersOnly && !word.empty()) || (pathData && word.size() > 1);
        if (notANumber || strayText) {
            return std::string(name) + "=\"" + std::string(value) + "\" holds text that is not a number";
        }
        at = wordAt + std::max<std::size_t>(word.size(), 1);
    }
    return "";
}

} // namespace

void requireTntSucceeded(const TntOutcome& outcome, const std::string& expectedFile) {
    if (outcome.signal != 0) {
        throw RunError(formatText("\nError. TNT was stopped by signal %i: \"%s\" cannot be used",
                                  outcome.signal, expectedFile.c_str()));
    }
    if (outcome.exitCode != 0) {
        throw RunError(formatText("\nError. TNT ended with exit status %i: \"%s\" cannot be used",
                                  outcome.exitCode, expectedFile.c_str()));
    }
}

void requireCompleteDrawing(const std::string& path, const std::string& name) {
    std::ifstream in(streamPath(path), std::ios::binary);
    if (!in) {
        throw RunError(formatText("\nError. TNT did not write the drawing \"%s\"", name.c_str()));
    }
    const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !opensWithSvgRoot(document) || !firstXmlError(document).empty()) {
        throw RunError(formatText(
            "\nError. The drawing \"%s\" that TNT wrote is cut short or not well-formed SVG", name.c_str()));
    }
    const std::string numberFault =
        firstXmlError(document, [](std::string_view, std::string_view attribute, std::string_view value) {
            return drawingNumberFault(attribute, value);
        });
    if (!numberFault.empty()) {
        throw RunError(formatText("\nError. The drawing \"%s\" that TNT wrote cannot be used: %s",
                                  name.c_str(), numberFault.c_str()));
    }
}

} // namespace vorlan
