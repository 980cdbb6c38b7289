// The warning printed when the kind of change at the base of the tree is ambiguous.
#pragma once

#include "data/tree.h"

#include <array>
#include <ostream>
#include <vector>

namespace vorlan {

// The root inherits the ontogeny of its root-side child. When the optimal reconstructions give
// more than one kind of change on the branch to the other child, the change at the base of the
// tree was put on one of the two branches arbitrarily, and the user is told so.
void printBaseOfTreeWarning(std::ostream& out, const Tree& tree, int rootSideNode,
                            const std::vector<std::array<int, 6>>& savedKindCount);

} // namespace vorlan
