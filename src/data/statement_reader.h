// Tree files read a statement at a time, so that a file of thousands of trees is never held
// whole: a statement runs up to and including the next ";" that stands outside comments in
// square brackets (which may nest) and outside quoted labels. A Newick tree is one statement, and
// so is every NEXUS command.
#pragma once

#include <istream>
#include <string>

namespace vorlan {

class StatementReader {
  public:
    // `line` is the line of the file the stream stands on.
    explicit StatementReader(std::istream& in, int line = 1) : in_(in), line_(line) {}

    // The next statement into `text` (the last one of the file may lack its ";") and the line of
    // the file it begins on (the first line is 1); false at the end of the file.
    bool next(std::string& text, int& firstLine);

    // Everything the file holds after the statements read so far.
    std::string rest();

    bool failed() const { return in_.bad(); }

  private:
    std::istream& in_;
    int line_ = 1;
};

} // namespace vorlan
