/*
 * Takes one character at a time from the stream, first past white space, then into the caller's
 * string, which is left untouched when nothing but white space remains.
 */
#include "tnt/log_lines.h"

#include <cctype>

namespace vorlan {

bool LogLineReader::next(std::string& line) {
    std::istream::int_type c = in_.get();
    while (c != std::istream::traits_type::eof() && std::isspace(c)) {
        c = in_.get();
    }
    if (c == std::istream::traits_type::eof()) {
        return false;
    }
    line.clear();
    while (true) {
        line.push_back(static_cast<char>(c));
        // A longer line comes out in pieces, each counted as a line.
        if (c == '\n' || line.size() == kCapacity - 1) {
            break;
        }
        c = in_.get();
        if (c == std::istream::traits_type::eof()) {
            break;
        }
    }
    ++lineNumber_;
    return true;
}

} // namespace vorlan
