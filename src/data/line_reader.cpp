#include "data/line_reader.h"

#include "data/errors.h"
#include "data/text_format.h"

#include <utility>

namespace vorlan {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int skipBlanks(std::string_view text) {
    std::size_t count = 0;
    while (count < text.size() && isBlank(text[count])) {
        ++count;
    }
    return static_cast<int>(count);
}

LineReader::LineReader(std::istream& in, std::string sourceName, int capacity)
    : in_(in), sourceName_(std::move(sourceName)), capacity_(capacity) {}

bool LineReader::readDataLine(std::string& line) {
    return readLine(line, false);
}

bool LineReader::readIndentedLine(std::string& line) {
    return readLine(line, true);
}

bool LineReader::readLine(std::string& line, bool keepIndent) {
    using Traits = std::istream::traits_type;
    std::string indent; // blanks since the last line feed
    Traits::int_type next = in_.get();
    while (next != Traits::eof() && isBlank(Traits::to_char_type(next))) {
        const char c = Traits::to_char_type(next);
        if (c == '\n') {
            indent.clear();
        } else if (keepIndent) {
            indent.push_back(c);
        }
        next = in_.get();
    }
    if (next == Traits::eof()) {
        return false;
    }
    std::string text = keepIndent ? std::move(indent) : std::string();
    const auto longest = static_cast<std::size_t>(capacity_ - 1);
    while (next != Traits::eof()) {
        const char c = Traits::to_char_type(next);
        if (c == '\n') {
            text.push_back(c);
            break;
        }
        if (text.size() == longest) {
            throw RunError(formatText("\nError! Line %i of %s is longer than %i characters", lineNumber_ + 1,
                                      sourceName_.c_str(), capacity_ - 1));
        }
        text.push_back(c);
        next = in_.get();
    }
    ++lineNumber_;
    line = std::move(text);
    return true;
}

} // namespace vorlan
