// The tree that tnt works on: terminals 0..taxonCount-1 in matrix order, internal nodes numbered
// as TNT numbers a tree it reads, and the tag text read after each node.
#pragma once

#include <string>
#include <vector>

namespace tntlite {

struct Tree {
    int taxonCount = 0;
    std::vector<int> parent;                // by node number; -1 at the root
    std::vector<std::vector<int>> children; // by node number, in the order the tree text gives them
    std::vector<std::string> tag;           // by node number; empty when the node has no tag

    int root() const { return taxonCount; }
    int nodeCount() const { return static_cast<int>(parent.size()); }
    int lastNode() const { return nodeCount() - 1; }
    bool isTerminal(int node) const { return node < taxonCount; }
};

// Every node after its parent, the root first (breadth first, children in their order).
std::vector<int> topDownOrder(const Tree& tree);

} // namespace tntlite
