// A file of many trees of the same species, read one tree at a time: Newick with one tree per
// line (or several after one another, each ending with ";"), or NEXUS with TREE commands and a
// TRANSLATE table, as Bayesian samplers (MrBayes, BEAST, RevBayes) write their samples. A file in
// tread notation holds one tree. Trees of a set must be fully dichotomous.
#pragma once

#include "data/dataset.h"
#include "data/nexus_reader.h"
#include "data/tree.h"
#include "data/tree_file.h"

#include "data/statement_reader.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>

namespace vorlan {

// Which trees of the file a run takes: `burnin` skipped at the start, then `limit` of them, or
// every one that follows when `all`.
struct TreeSetChoice {
    int burnin = 0;
    int limit = 1;
    bool all = false;
};

class TreeSetReader {
  public:
    // The file's trees are read and parsed one at a time, as next() asks for them.
    TreeSetReader(std::unique_ptr<std::istream> in, std::string sourceName, const Dataset& data,
                  TreeReading reading, TreeSetChoice choice);

    // The next tree taken, checked as a single tree is (a tree that is not is a RunError naming it);
    // false after the last. Notes (leaves pruned) are written for the first tree only. A file
    // with no tree left after the burn-in is a RunError.
    bool next(Tree& tree, std::ostream& notes);

    int burnin() const { return choice_.burnin; }

  private:
    enum class Format { Tread, Newick, Nexus };
    // The next tree of the file as parsed, false at its end; `name` says which one it is.
    bool nextParsed(ParsedTree& parsed, std::string& name, bool& newickText);
    Tree checked(ParsedTree&& parsed, bool newickText, const std::string& name, std::ostream& notes) const;

    std::unique_ptr<std::istream> in_;
    std::string sourceName_;
    const Dataset& data_;
    TreeReading reading_;
    TreeSetChoice choice_;
    Format format_ = Format::Newick;
    std::unique_ptr<StatementReader> newick_;
    std::unique_ptr<NexusTreeCursor> nexus_;
    std::string treadText_; // a tread file: its text up to where the format was told
    bool treadRead_ = false;
    int treesInFile_ = 0; // read so far, the burn-in included
    int taken_ = 0;
};

} // namespace vorlan
