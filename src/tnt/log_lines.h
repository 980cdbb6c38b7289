// Reading TNT's logs line by line: blank lines and leading white space are skipped, and the
// lines are counted from the start of the file for messages.
#pragma once

#include <istream>
#include <string>

namespace vorlan {

class LogLineReader {
  public:
    static constexpr std::size_t kCapacity = 10000; // a line is read at most 9999 characters at a time

    explicit LogLineReader(std::istream& in) : in_(in) {}

    // The rest of the next non-blank line, its line feed included; false at the end of the file.
    bool next(std::string& line);
    int lineNumber() const { return lineNumber_; }

  private:
    std::istream& in_;
    int lineNumber_ = 0;
};

} // namespace vorlan
