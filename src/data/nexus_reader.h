// The reader of NEXUS tree files, as Mesquite, MrBayes, BEAST or PAUP write them: a "#NEXUS"
// header, blocks between BEGIN and END, and in the TREES block an optional TRANSLATE table and one
// or more TREE commands, each a Newick tree after "=" (with comments such as [&R] or [&U] and
// branch lengths). The first tree is used; its leaves go through the Newick reader's checks.
#pragma once

#include "data/newick_reader.h"
#include "data/statement_reader.h"

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vorlan {

// Whether the text begins, after blanks, with the "#NEXUS" header (in any letter case).
bool isNexusText(std::string_view text);

// The first tree of the TREES block, its labels translated. Throws RunError when the file holds
// no tree or the tree cannot be parsed; a note on `notes` says when the file holds more trees.
NewickTree readNexusTree(std::string_view text, const std::string& sourceName, std::ostream& notes);

// The trees of a NEXUS file one at a time, in the order of their TREE commands, each labelled as
// the TRANSLATE table before it names its leaves (MrBayes, BEAST and RevBayes samples). The file is
// read a command at a time, never whole.
class NexusTreeCursor {
  public:
    // The stream must outlive the cursor; `line` is the line of the file it stands on.
    explicit NexusTreeCursor(std::istream& in, int line = 1);

    // The next tree as parsed (not complete when it cannot be parsed) and its name; false after
    // the last.
    bool next(NewickParse& tree, std::string& name);

  private:
    StatementReader statements_;
    bool inTreesBlock_ = false;
    std::unordered_map<std::string, std::pair<std::string, bool>> translate_; // label, quoted
};

} // namespace vorlan
