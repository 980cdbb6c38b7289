#include "core/child_process.h"

namespace vorlan {

namespace {

bool needsQuotes(const std::string& argument) {
    return argument.empty() || argument.find_first_of(" \t\n\v\"") != std::string::npos;
}

// Backslashes are taken literally except before a quote, where each pair gives one backslash and
// an odd one escapes the quote: so the backslashes before a quote, and before the closing quote,
// are doubled.
void appendQuoted(std::string& line, const std::string& argument) {
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            line.append(2 * backslashes + 1, '\\');
        } else {
            line.append(backslashes, '\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
}

} // namespace

std::string windowsCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            line += ' ';
        }
        if (i == 0) {
            // The program's own name ends at the next quote, or at a space when unquoted; a path
            // holds no quote.
            line += '"' + arguments[i] + '"';
        } else if (needsQuotes(arguments[i])) {
            appendQuoted(line, arguments[i]);
        } else {
            line += arguments[i];
        }
    }
    return line;
}

} // namespace vorlan
