// Reading tnt's command files: the text of a file and a cursor over part of it that counts lines, so
// that every problem is reported with the file name and line.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tntlite {

struct SourceFile {
    std::string name;
    std::string text;
};

// A problem in a command file (or with a file tnt must write), reported as "NAME, line N: message".
class ScriptError : public std::runtime_error {
  public:
    ScriptError(std::string file, int line, const std::string& message)
        : std::runtime_error(message), file_(std::move(file)), line_(line) {}
    const std::string& file() const { return file_; }
    int line() const { return line_; }

  private:
    std::string file_;
    int line_;
};

class Cursor {
  public:
    explicit Cursor(const SourceFile& file) : file_(&file), position_(0), end_(file.text.size()), line_(1) {}
    Cursor(const SourceFile& file, std::size_t begin, std::size_t end, int line)
        : file_(&file), position_(begin), end_(end), line_(line) {}

    bool atEnd() const { return position_ >= end_; }
    char peek() const { return atEnd() ? '\0' : file_->text[position_]; }
    char get() {
        if (atEnd()) {
            return '\0';
        }
        const char c = file_->text[position_++];
        if (c == '\n') {
            ++line_;
        }
        return c;
    }
    void skipBlanks();
    // Skips blanks; true (and consumes it) when the next character is `c`.
    bool accept(char c);
    // Letters only (command names such as "sil" in "sil=all").
    std::string readWord();
    // Everything up to the next blank or one of `stops`.
    std::string readToken(const char* stops = ";");
    // Everything up to (not including) the next `c`; fails when the file ends first.
    std::string readUntil(char c);
    // Everything up to the end of the current line.
    std::string readRestOfLine();
    // The characters from here on that `keep` accepts, without a copy: a view into the file's text.
    template <typename Keep>
    std::string_view readSpan(Keep keep) {
        const std::size_t begin = position_;
        while (!atEnd() && keep(peek())) {
            get();
        }
        return std::string_view(file_->text).substr(begin, position_ - begin);
    }

    std::size_t position() const { return position_; }
    int line() const { return line_; }
    const SourceFile& file() const { return *file_; }
    [[noreturn]] void fail(const std::string& message) const;

  private:
    const SourceFile* file_;
    std::size_t position_;
    std::size_t end_;
    int line_;
};

inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace tntlite
