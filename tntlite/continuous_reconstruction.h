// One most-parsimonious reconstruction of a continuous character under linear (Wagner) parsimony.
#pragma once

#include "tree.h"

#include <vector>

namespace tntlite {

// values and known: one per terminal. Returns one value per node: terminals keep theirs; the root takes
// the midpoint of its most-parsimonious interval; every other internal node the point of its first-pass
// interval nearest to its parent's value. Nodes with no data below them take their parent's value.
std::vector<double> reconstructContinuous(const Tree& tree, const std::vector<double>& values,
                                          const std::vector<char>& known);

} // namespace tntlite
