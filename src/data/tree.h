// The species tree, index-addressed: terminals 0 .. S-1 are the species in data-file order,
// internal nodes S .. 2S-2 in the order of their opening parentheses, the root is node S.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vorlan {

inline constexpr int kNoChild = -9; // ends every child walk

struct Tree {
    int terminalCount = 0;             // S
    int nodeCount = 0;                 // 2S - 1
    int internalCount = 0;             // S - 1
    std::vector<int> parent;           // per node; -1 for the root
    std::vector<int> firstChild;       // per node; the child with the lowest number, kNoChild for terminals
    std::vector<int> nextSibling;      // set at a first child: the node's other child; kNoChild elsewhere
    std::vector<int> nodeOrder;        // internal nodes, each after every internal node below it; root last
    std::vector<std::string> treeName; // leaf names in the order of the tree text

    int root() const { return terminalCount; }
    bool isTerminal(int node) const { return node < terminalCount; }
    // The two children of an internal node, first child first.
    std::array<int, 2> children(int node) const {
        const int first = firstChild[static_cast<std::size_t>(node)];
        return {first, nextSibling[static_cast<std::size_t>(first)]};
    }
};

} // namespace vorlan
