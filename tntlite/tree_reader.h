// Reads a tree in tread notation: groups in parentheses, terminals by number (or by name), "=tag" after
// a terminal or a closing parenthesis, the tree ended by ";" (groups still open there are closed).
#pragma once

#include "script_source.h"
#include "tree.h"

#include <string>
#include <vector>

namespace tntlite {

// Reads from just after the word "tread" up to and including the ";". Every taxon of the matrix must
// appear exactly once. Nodes are numbered as TNT numbers them (see Tree).
Tree readTree(Cursor& cursor, const std::vector<std::string>& taxonNames);

} // namespace tntlite
