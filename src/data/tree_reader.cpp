/*
 * Turns a tread file into a tree in two stages that share one stream position: findTreeText
 * consumes lines through the one holding "tread", then parseTreeText goes on character by
 * character. parseRoot fills the parent array, where entries below S are species, S is the root
 * and higher numbers are inner nodes, while LeafMatcher turns names into species numbers.
 * parseTreadTree stops before the checks so that a caller can prune first; readTree goes on
 * through them to buildTree.
 */
#include "data/tree_reader.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/line_reader.h"
#include "data/tps_reader.h"
#include "data/tree_building.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <vector>

namespace vorlan {

namespace {

using Traits = std::istream::traits_type;

constexpr const char* kParseProblem = "\nProblems while reading the tree";

[[noreturn]] void failParse(const std::string& before = {}) {
    throw RunError(before + kParseProblem);
}

// The word may stand anywhere in the line, in any letter case. The stream must be left just after
// that line, since parseTreeText reads on from there.
void findTreeText(std::istream& in, const std::string& sourceName) {
    LineReader reader(in, sourceName, kDataLineCapacity);
    std::string line;
    while (reader.readDataLine(line)) {
        if (lowerCase(line).find("tread") != std::string::npos) {
            return;
        }
    }
    throw RunError("\nError. Tree file with wrong format. The first line should be 'tread' ");
}

// The character returned is already taken from the stream. It stays an int_type so that callers
// can test for the end of input before converting it.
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
        // Tested before the append, so a name of exactly kLongestName characters passes and one
        // more is refused.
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
            // With a repeated name the first species keeps the entry. The id later indexes
            // data.species and tree.parent, so it must be the species' position.
            indexByName_.try_emplace(species.name, species.id);
        }
    }
    // A blank ends a leaf name, so a species named with blanks is written with underscores. -1
    // for a name of no species when such leaves are kept (to be pruned).
    int speciesOf(const std::string& name, bool keepUnmatched) const {
        // The name as written wins; only when it fails are all its underscores turned to blanks at
        // once, so "Homo_sapiens" can find "Homo sapiens".
        auto found = indexByName_.find(name);
        if (found == indexByName_.end() && name.find('_') != std::string::npos) {
            std::string withBlanks = name;
            std::replace(withBlanks.begin(), withBlanks.end(), '_', ' ');
            found = indexByName_.find(withBlanks);
        }
        if (found == indexByName_.end() && keepUnmatched) {
            return -1;
        }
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
void parseRoot(std::istream& in, const Dataset& data, bool keepUnmatched, ParsedTree& tree) {
    const int S = data.speciesCount();
    const LeafMatcher matcher(data);
    // A species still at -1 after the parse was never met in the tree. The root's own -1 is what
    // ends the loop below.
    tree.parent.assign(static_cast<std::size_t>(S) + 1, -1);
    int current = S;
    // With species A, B, C (S = 3), "(A (B C))" gives A parent 3, opens node 4 under 3, gives B
    // and C parent 4, and the two closings lead to 3 and then -1. The array ends as 3, 4, 4, -1,
    // 3.
    while (current != -1) {
        const Traits::int_type c = nextNonBlank(in);
        if (c == Traits::eof() || Traits::to_char_type(c) == ';') {
            failParse();
        }
        const char token = Traits::to_char_type(c);
        if (token == '(') {
            // Appending gives a child a higher number than its parent, which the backward walk in
            // keptBranchCounts relies on.
            tree.parent.push_back(current);
            current = static_cast<int>(tree.parent.size()) - 1;
        } else if (token == ')') {
            current = tree.parent[static_cast<std::size_t>(current)];
        } else {
            const std::string name = readLeafName(in, token);
            const int species = matcher.speciesOf(name, keepUnmatched);
            if (species < 0) {
                // The two lists grow in step, and the node keeps its number even if no species
                // hangs from it.
                tree.unmatchedNames.push_back(name);
                tree.unmatchedParent.push_back(current);
                continue;
            }
            // A species met twice keeps only its last parent here, but both meetings stay in
            // leafNames and leafSpecies.
            tree.parent[static_cast<std::size_t>(species)] = current;
            tree.leafNames.push_back(data.species[static_cast<std::size_t>(species)].name);
            tree.leafSpecies.push_back(species);
        }
    }
    // Balanced parentheses without a name, such as "()", end the loop normally and are refused
    // here.
    if (tree.leafNames.empty() && tree.unmatchedNames.empty()) {
        failParse();
    }
}

ParsedTree parseTreeText(std::istream& in, const Dataset& data, bool keepUnmatched) {
    ParsedTree tree;
    const Traits::int_type c = nextNonBlank(in);
    if (c == Traits::eof()) {
        // The tree must follow the line holding "tread"; text after "tread" on that line is not read.
        throw RunError("\nError. Tree file ends before the tree: it should follow the line with 'tread'");
    }
    // Any other first character gives an empty ParsedTree without an error here; the callers' leaf
    // check comes next.
    if (Traits::to_char_type(c) == '(') {
        parseRoot(in, data, keepUnmatched, tree);
    }
    return tree;
}

} // namespace

ParsedTree parseTreadTree(std::istream& in, const std::string& sourceName, const Dataset& data,
                          bool keepUnmatched) {
    findTreeText(in, sourceName);
    return parseTreeText(in, data, keepUnmatched);
}

Tree readTree(std::istream& in, const std::string& sourceName, const Dataset& data) {
    const int S = data.speciesCount();
    // With false, an unknown name throws during the parse, so nothing is left to prune before the
    // checks.
    ParsedTree parsed = parseTreadTree(in, sourceName, data, false);
    checkLeaves(parsed, data);
    checkDichotomous(parsed, S);
    return buildTree(std::move(parsed), S);
}

} // namespace vorlan
