#include "data/statement_reader.h"

namespace vorlan {

bool StatementReader::next(std::string& text, int& firstLine) {
    using Traits = std::istream::traits_type;
    text.clear();
    firstLine = line_;
    int commentDepth = 0;
    char quote = '\0';
    for (Traits::int_type c = in_.get(); c != Traits::eof(); c = in_.get()) {
        const char ch = Traits::to_char_type(c);
        text.push_back(ch);
        if (ch == '\n') {
            ++line_;
        }
        if (quote != '\0') {
            quote = ch == quote ? '\0' : quote; // a doubled quote closes and opens again
        } else if (ch == '[') {
            ++commentDepth;
        } else if (ch == ']' && commentDepth > 0) {
            --commentDepth;
        } else if (commentDepth == 0 && (ch == '\'' || ch == '"')) {
            quote = ch;
        } else if (commentDepth == 0 && ch == ';') {
            return true;
        }
    }
    return !text.empty();
}

// Through get(), which turns a failed read (a folder in place of a file) into the stream's bad
// state instead of an exception.
std::string StatementReader::rest() {
    using Traits = std::istream::traits_type;
    std::string text;
    for (Traits::int_type c = in_.get(); c != Traits::eof(); c = in_.get()) {
        text.push_back(Traits::to_char_type(c));
    }
    return text;
}

} // namespace vorlan
