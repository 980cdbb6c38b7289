// The reader of NEXUS tree files, as Mesquite, MrBayes, BEAST or PAUP write them: a "#NEXUS"
// header, blocks between BEGIN and END, and in the TREES block an optional TRANSLATE table and one
// or more TREE commands, each a Newick tree after "=" (with comments such as [&R] or [&U] and
// branch lengths). The first tree is used; its leaves go through the Newick reader's checks.
#pragma once

#include "data/newick_reader.h"

#include <ostream>
#include <string>
#include <string_view>

namespace vorlan {

// Whether the text begins, after blanks, with the "#NEXUS" header (in any letter case).
bool isNexusText(std::string_view text);

// The first tree of the TREES block, its labels translated. Throws RunError when the file holds
// no tree or the tree cannot be parsed; a note on `notes` says when the file holds more trees.
NewickTree readNexusTree(std::string_view text, const std::string& sourceName, std::ostream& notes);

} // namespace vorlan
