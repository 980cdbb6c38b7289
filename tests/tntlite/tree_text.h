// Test helper: a tree for a matrix of numbered taxa, read from tread text such as "(0 (1 2))".
#pragma once

#include "script_source.h"
#include "tree.h"
#include "tree_reader.h"

#include <random>
#include <string>
#include <vector>

namespace tntlite::testing {

inline std::vector<std::string> numberedTaxa(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("taxon" + std::to_string(i));
    }
    return names;
}

inline Tree treeFromText(const std::string& text, int taxonCount) {
    const SourceFile file{"tree", text + " ;"};
    Cursor cursor(file);
    return readTree(cursor, numberedTaxa(taxonCount));
}

// A random binary tree in tread text: pairs of random subtrees are joined until one is left.
inline std::string randomTreeText(int taxonCount, std::mt19937& random) {
    std::vector<std::string> parts;
    for (int i = 0; i < taxonCount; ++i) {
        parts.push_back(std::to_string(i));
    }
    while (parts.size() > 1) {
        std::uniform_int_distribution<std::size_t> pick(0, parts.size() - 1);
        const std::size_t a = pick(random);
        std::string first = parts[a];
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(a));
        std::uniform_int_distribution<std::size_t> pickSecond(0, parts.size() - 1);
        const std::size_t b = pickSecond(random);
        parts[b] = "(" + first + " " + parts[b] + ")";
    }
    return parts.front();
}

} // namespace tntlite::testing
