#include "data/line_reader.h"

#include "core/errors.h"
#include "core/huge_pages.h"
#include "core/text_format.h"

#include <cstring>
#include <new>
#include <stdexcept>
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

RunError LineReader::lineTooLong() const {
    return RunError(formatText("\nError! Line %i of %s is longer than %i characters", lineNumber_ + 1,
                               sourceName_.c_str(), capacity_ - 1));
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
    if (text.size() >= longest) {
        throw lineTooLong();
    }
    text.push_back(Traits::to_char_type(next)); // never a line feed: that is a blank
    // The rest of the line in one read, at most one character more than may still come before its
    // line feed: TNT's logs run to megabytes, and a line that is too long is refused, not read whole.
    const std::size_t allowed = longest - text.size();
    buffer_.resize(allowed + 2);
    in_.getline(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    const bool atEnd = in_.eof();
    if (in_.fail() && !atEnd) {
        throw lineTooLong();
    }
    const auto read = static_cast<std::size_t>(in_.gcount());
    const std::size_t stored = atEnd ? read : read - 1; // the line feed is counted, not stored
    if (stored > allowed) {
        throw lineTooLong();
    }
    text.append(buffer_.data(), stored);
    if (!atEnd) {
        text.push_back('\n');
    }
    ++lineNumber_;
    line = std::move(text);
    return true;
}

LineCursor::LineCursor(std::string_view text, std::string sourceName, int capacity)
    : text_(text), sourceName_(std::move(sourceName)), capacity_(capacity) {}

bool LineCursor::readDataLine(std::string_view& line) {
    return readLine(line, false);
}

bool LineCursor::readIndentedLine(std::string_view& line) {
    return readLine(line, true);
}

bool LineCursor::readLine(std::string_view& line, bool keepIndent) {
    std::size_t lineStart = at_; // just after the last line feed among the blanks
    while (at_ < text_.size() && isBlank(text_[at_])) {
        if (text_[at_] == '\n') {
            lineStart = at_ + 1;
        }
        ++at_;
    }
    if (at_ == text_.size()) {
        return false;
    }
    const std::size_t start = keepIndent ? lineStart : at_;
    const void* feed = std::memchr(text_.data() + at_, '\n', text_.size() - at_);
    const std::size_t end = feed == nullptr
                                ? text_.size()
                                : static_cast<std::size_t>(static_cast<const char*>(feed) - text_.data()) + 1;
    const std::size_t visible = end - start - (feed == nullptr ? 0 : 1);
    if (visible > static_cast<std::size_t>(capacity_ - 1)) {
        throw RunError(formatText("\nError! Line %i of %s is longer than %i characters", lineNumber_ + 1,
                                  sourceName_.c_str(), capacity_ - 1));
    }
    at_ = end;
    ++lineNumber_;
    line = text_.substr(start, end - start);
    return true;
}

namespace {

// A folder opened as a file tells an end far beyond any file: room that cannot be had is not
// taken, and the text grows as it is read (a folder's first read fails, and its caller says so).
void reserveText(std::string& text, std::size_t size) {
    try {
        text.reserve(size);
    } catch (const std::length_error&) {
        return;
    } catch (const std::bad_alloc&) {
        return;
    }
    adviseHugePages(text.data(), text.capacity());
}

} // namespace

std::string readWholeStream(std::istream& in) {
    std::string text;
    // A file tells its size: the text takes its room at once, on huge pages where the kernel gives them.
    const std::istream::pos_type start = in.tellg();
    if (start != std::istream::pos_type(-1) && in.seekg(0, std::ios::end)) {
        const std::istream::pos_type end = in.tellg();
        in.seekg(start);
        if (end != std::istream::pos_type(-1) && end >= start) {
            reserveText(text, static_cast<std::size_t>(end - start));
        }
    }
    in.clear(in.rdstate() & std::ios::badbit);
    // Through a block that stays in the cache: the text is written once, where a read straight
    // into it would first have to fill it with zeros.
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        text.append(block, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

} // namespace vorlan
