// The line reader shared by the data, tree and TNT log readers: it skips blank lines and
// leading blanks, returns one whole line at a time with its line end, and counts the lines.
#pragma once

#include "core/errors.h"

#include <istream>
#include <string>
#include <string_view>

namespace vorlan {

// Space, tab, line feed, vertical tab, form feed and carriage return.
bool isBlank(char c);

// The number of blanks at the start of `text`.
int skipBlanks(std::string_view text);

class LineReader {
  public:
    // `capacity` is that of the line buffers of the file formats: a line may hold at most
    // capacity - 1 characters before its line feed. Longer lines are rejected, not cut.
    LineReader(std::istream& in, std::string sourceName, int capacity);

    // Drops blanks (blank lines included) and reads the rest of the next line, up to and
    // including its line feed, into `line`; counts it. Returns false at the end of the input,
    // leaving `line` as it was. Throws RunError for a line longer than the capacity.
    bool readDataLine(std::string& line);

    // Like readDataLine, but keeps the blanks that open the line: blank lines are still
    // skipped, and a returned line is never blank.
    bool readIndentedLine(std::string& line);

    // Non-blank lines returned so far; the readers' messages print it.
    int lineNumber() const { return lineNumber_; }
    void resetLineNumber() { lineNumber_ = 0; }

    const std::string& sourceName() const { return sourceName_; }
    int capacity() const { return capacity_; }

  private:
    bool readLine(std::string& line, bool keepIndent);
    RunError lineTooLong() const;

    std::istream& in_;
    std::string sourceName_;
    int capacity_;
    int lineNumber_ = 0;
    std::string buffer_; // the rest of the line being read
};

// The line reader over a text held in memory: the same lines, line numbers and messages as
// LineReader, but each line is a view into the text, found without copying it. The data readers
// take the whole file into memory once and read it with this.
class LineCursor {
  public:
    LineCursor(std::string_view text, std::string sourceName, int capacity);

    // As LineReader::readDataLine and readIndentedLine; `line` views the text, which must outlive it.
    bool readDataLine(std::string_view& line);
    bool readIndentedLine(std::string_view& line);

    int lineNumber() const { return lineNumber_; }
    const std::string& sourceName() const { return sourceName_; }

  private:
    bool readLine(std::string_view& line, bool keepIndent);

    std::string_view text_;
    std::size_t at_ = 0;
    std::string sourceName_;
    int capacity_;
    int lineNumber_ = 0;
};

// Everything `in` still holds, from its current position to its end.
std::string readWholeStream(std::istream& in);

} // namespace vorlan
