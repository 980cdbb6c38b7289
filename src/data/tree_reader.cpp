#include "data/tree_reader.h"

#include "data/errors.h"
#include "data/line_reader.h"
#include "data/text_format.h"
#include "data/tps_reader.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace vorlan {

namespace {

using Traits = std::istream::traits_type;

constexpr const char* kParseProblem = "\nProblems while reading the tree";

// The tree as read: parents of the leaves (by species) and of the internal nodes (by the
// order of their opening parentheses), and the leaves in the order of the text.
struct ParsedTree {
    std::vector<int> parent;
    std::vector<std::string> leafNames;
    std::vector<int> leafSpecies;
};

[[noreturn]] void failParse(const std::string& before = {}) {
    throw RunError(before + kParseProblem);
}

void findTreeText(std::istream& in, const std::string& sourceName) {
    LineReader reader(in, sourceName, kDataLineCapacity);
    std::string line;
    while (reader.readDataLine(line)) {
        std::transform(line.begin(), line.end(), line.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        if (line.find("tread") != std::string::npos) {
            return;
        }
    }
    throw RunError("\nError. Tree file with wrong format. The first line should be 'tread' ");
}

Traits::int_type nextNonBlank(std::istream& in) {
    Traits::int_type c = in.get();
    while (c != Traits::eof() && isBlank(Traits::to_char_type(c))) {
        c = in.get();
    }
    return c;
}

// A leaf name runs up to the next blank or parenthesis, which stays in the input.
std::string readLeafName(std::istream& in, char first) {
    std::string name(1, first);
    while (true) {
        const Traits::int_type c = in.peek();
        if (c == Traits::eof()) {
            failParse();
        }
        const char next = Traits::to_char_type(c);
        if (isBlank(next) || next == '(' || next == ')') {
            return name;
        }
        if (name.size() == static_cast<std::size_t>(kLongestName)) {
            failParse(
                formatText("\nError. A name in the tree file is longer than %i characters", kLongestName));
        }
        name.push_back(next);
        in.get();
    }
}

class LeafMatcher {
  public:
    explicit LeafMatcher(const Dataset& data) {
        for (const Species& species : data.species) {
            indexByName_.try_emplace(species.name, species.id);
        }
    }
    int speciesOf(const std::string& name) const {
        const auto found = indexByName_.find(name);
        if (found == indexByName_.end()) {
            failParse(
                formatText("\n Name  %s  in tree file does not match any name in tps file", name.c_str()));
        }
        return found->second;
    }

  private:
    std::unordered_map<std::string, int> indexByName_;
};

// Parses the root's contents after its opening parenthesis. Internal nodes are numbered from
// S up in the order of their opening parentheses; the root is S.
void parseRoot(std::istream& in, const Dataset& data, ParsedTree& tree) {
    const int S = data.speciesCount();
    const LeafMatcher matcher(data);
    tree.parent.assign(static_cast<std::size_t>(S) + 1, -1);
    int current = S;
    while (current != -1) {
        const Traits::int_type c = nextNonBlank(in);
        if (c == Traits::eof() || Traits::to_char_type(c) == ';') {
            failParse();
        }
        const char token = Traits::to_char_type(c);
        if (token == '(') {
            tree.parent.push_back(current);
            current = static_cast<int>(tree.parent.size()) - 1;
        } else if (token == ')') {
            current = tree.parent[static_cast<std::size_t>(current)];
        } else {
            std::string name = readLeafName(in, token);
            const int species = matcher.speciesOf(name);
            tree.parent[static_cast<std::size_t>(species)] = current;
            tree.leafNames.push_back(std::move(name));
            tree.leafSpecies.push_back(species);
        }
    }
    if (tree.leafNames.empty()) {
        failParse();
    }
}

ParsedTree parseTreeText(std::istream& in, const Dataset& data) {
    ParsedTree tree;
    const Traits::int_type c = nextNonBlank(in);
    if (c == Traits::eof()) {
        // The tree must follow the line holding "tread"; text after "tread" on that line is not read.
        throw RunError("\nError. Tree file ends before the tree: it should follow the line with 'tread'");
    }
    if (Traits::to_char_type(c) == '(') {
        parseRoot(in, data, tree);
    }
    return tree;
}

void checkLeafCount(const ParsedTree& tree, const Dataset& data) {
    const int S = data.speciesCount();
    const int leafCount = static_cast<int>(tree.leafNames.size());
    if (leafCount == S) {
        return;
    }
    std::string message = formatText(
        "\nError. Number of species in dataset (%i) is different from number of species in tree file (%i)", S,
        leafCount);
    message += "\nSpecies names in tree file";
    for (const std::string& name : tree.leafNames) {
        message += formatText("\n%s", name.c_str());
    }
    message += "\nSpecies names in tps file";
    for (const Species& species : data.species) {
        message += formatText("\n%s", species.name.c_str());
    }
    throw RunError(message);
}

// Every species must be a leaf exactly once; with the leaf count right, a repeated name means
// another species is missing.
void checkEachSpeciesOnce(const ParsedTree& tree, int S) {
    std::vector<bool> seen(static_cast<std::size_t>(S), false);
    for (std::size_t k = 0; k < tree.leafSpecies.size(); ++k) {
        const auto species = static_cast<std::size_t>(tree.leafSpecies[k]);
        if (seen[species]) {
            throw RunError(formatText("\nError. Species %s appears more than once in the tree file",
                                      tree.leafNames[k].c_str()));
        }
        seen[species] = true;
    }
}

void checkDichotomous(const ParsedTree& tree, int S) {
    std::vector<int> childCount(tree.parent.size(), 0);
    for (const int parent : tree.parent) {
        if (parent >= 0) {
            ++childCount[static_cast<std::size_t>(parent)];
        }
    }
    for (std::size_t node = static_cast<std::size_t>(S); node < childCount.size(); ++node) {
        if (childCount[node] != 2) {
            throw RunError(formatText("\nError. The tree is not fully dichotomous: a node has %i branches "
                                      "(every node should have two)",
                                      childCount[node]));
        }
    }
}

// Children in increasing node order: a leaf before an internal sibling, leaves in species
// order, internal nodes in the order of their opening parentheses.
void linkChildren(Tree& tree) {
    for (int node = 0; node < tree.nodeCount; ++node) {
        const int parent = tree.parent[static_cast<std::size_t>(node)];
        if (parent < 0) {
            continue;
        }
        int& first = tree.firstChild[static_cast<std::size_t>(parent)];
        if (first == kNoChild) {
            first = node;
        } else {
            tree.nextSibling[static_cast<std::size_t>(first)] = node;
        }
    }
}

// Internal nodes by rounds: a round lists, in increasing number, every node whose children are
// all listed. A child's number is above its parent's, so a node joins in the round given by
// its height above the leaves; ordering by (height, number) gives the same list.
void orderBottomUp(Tree& tree) {
    std::vector<int> height(static_cast<std::size_t>(tree.nodeCount), 0);
    for (int leaf = 0; leaf < tree.terminalCount; ++leaf) {
        const auto parent = static_cast<std::size_t>(tree.parent[static_cast<std::size_t>(leaf)]);
        height[parent] = 1;
    }
    for (int node = tree.nodeCount - 1; node > tree.root(); --node) {
        const auto parent = static_cast<std::size_t>(tree.parent[static_cast<std::size_t>(node)]);
        height[parent] = std::max(height[parent], height[static_cast<std::size_t>(node)] + 1);
    }
    tree.nodeOrder.resize(static_cast<std::size_t>(tree.internalCount));
    std::iota(tree.nodeOrder.begin(), tree.nodeOrder.end(), tree.terminalCount);
    std::stable_sort(tree.nodeOrder.begin(), tree.nodeOrder.end(), [&height](int a, int b) {
        return height[static_cast<std::size_t>(a)] < height[static_cast<std::size_t>(b)];
    });
}

} // namespace

Tree readTree(std::istream& in, const std::string& sourceName, const Dataset& data) {
    const int S = data.speciesCount();
    findTreeText(in, sourceName);
    ParsedTree parsed = parseTreeText(in, data);
    checkLeafCount(parsed, data);
    checkEachSpeciesOnce(parsed, S);
    checkDichotomous(parsed, S);

    Tree tree;
    tree.terminalCount = S;
    tree.nodeCount = 2 * S - 1;
    tree.internalCount = tree.nodeCount - S;
    tree.parent = std::move(parsed.parent);
    tree.firstChild.assign(static_cast<std::size_t>(tree.nodeCount), kNoChild);
    tree.nextSibling.assign(static_cast<std::size_t>(tree.nodeCount), kNoChild);
    tree.treeName = std::move(parsed.leafNames);
    linkChildren(tree);
    orderBottomUp(tree);
    return tree;
}

} // namespace vorlan
