// The line reader shared by the data, tree and TNT log readers: it skips blank lines and
// leading blanks, returns one whole line at a time with its line end, and counts the lines.
#pragma once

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

    std::istream& in_;
    std::string sourceName_;
    int capacity_;
    int lineNumber_ = 0;
};

} // namespace vorlan
