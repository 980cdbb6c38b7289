// The tree of one landmark problem in its own numbering, as the landmark solver's steps see it.
#pragma once

#include <vector>

namespace tntlite {

// A rooted tree in its own numbering: node 0 is the root and parent[i] < i for every other node, so a
// loop downwards visits children before parents. Fixed nodes keep their positions.
struct LocalTree {
    std::vector<int> parent;
    std::vector<char> fixed;
    int size() const { return static_cast<int>(parent.size()); }
    void clear() {
        parent.clear();
        fixed.clear();
    }
};

} // namespace tntlite
