/*
 * Reads Newick trees in two stages. The parser goes through the text once with a scanner and
 * records only the tree's shape and leaf labels; its syntax errors are thrown internally with an
 * offset and come out as a message with a line number. The second stage matches the labels with
 * the species and numbers the nodes, species first and internal nodes after them, and reports
 * failure by throwing RunError. Only a complete parse is worth matching, since a failed one leaves
 * an empty tree.
 */
#include "data/newick_reader.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/number_text.h"
#include "data/tps_reader.h"
#include "data/tree_building.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <unordered_map>

namespace vorlan {

namespace {

// Thrown inside the parser only; parseNewick turns it into the problem of its result.
struct SyntaxProblem {
    // Offset into the scanned text, turned into a line number where the problem is caught.
    std::size_t at;
    std::string what;
};

bool isNewickSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Characters that end an unquoted label or a branch length.
bool endsLabel(char c) {
    return isNewickSpace(c) || c == '(' || c == ')' || c == '[' || c == ']' || c == ',' || c == ':' ||
           c == ';';
}

// A position in a text that must outlive the scanner, as only a view of it is kept. peek does not
// check for the end, so atEnd has to be false before it is called.
class NewickScanner {
  public:
    explicit NewickScanner(std::string_view text, std::size_t at = 0) : text_(text), at_(at) {}

    std::size_t position() const { return at_; }
    bool atEnd() const { return at_ >= text_.size(); }
    char peek() const { return text_[at_]; }
    void advance() { ++at_; }

    // Blanks and comments in square brackets.
    void skipSpace() {
        while (!atEnd()) {
            if (isNewickSpace(peek())) {
                advance();
            } else if (peek() == '[') {
                // Comments do not nest here: the first "]" closes one. If there is none, the
                // position stays at the "[", which is where the error points.
                const std::size_t close = text_.find(']', at_);
                if (close == std::string_view::npos) {
                    throw SyntaxProblem{at_, "a comment in square brackets is not closed"};
                }
                at_ = close + 1;
            } else {
                return;
            }
        }
    }

    // A label in single or double quotes, a doubled quote standing for one; or an unquoted
    // label up to the next blank or punctuation. Empty when none stands here.
    std::string readLabel(bool& quoted) {
        // The flag tells an empty quoted label, which counts as a name, from no label at all, and
        // later decides whether underscores may stand for blanks. A quote matters only as the
        // first character; further on it is part of an unquoted label.
        quoted = !atEnd() && (peek() == '\'' || peek() == '"');
        if (quoted) {
            return readQuotedLabel();
        }
        const std::size_t start = at_;
        while (!atEnd() && !endsLabel(peek())) {
            advance();
        }
        return std::string(text_.substr(start, at_ - start));
    }

    // ":" and a number; the length itself plays no part in the analysis.
    void skipBranchLength() {
        skipSpace();
        if (atEnd() || peek() != ':') {
            return;
        }
        advance();
        skipSpace();
        const std::size_t start = at_;
        while (!atEnd() && !endsLabel(peek())) {
            advance();
        }
        const std::string_view length = text_.substr(start, at_ - start);
        double value = 0.0;
        // The number must take up everything up to the next blank or punctuation, so "0.1x" is
        // refused just as an empty length is.
        if (length.empty() || readDecimal(length, value) != length.size()) {
            throw SyntaxProblem{start, "a branch length is not a number"};
        }
    }

  private:
    // The kind of quote that opened the label is the one that closes it, so the other kind is
    // ordinary text inside. The error points to the opening quote, since the end of the text would
    // not show which label was left open.
    std::string readQuotedLabel() {
        const char quote = peek();
        const std::size_t start = at_;
        advance();
        std::string label;
        while (true) {
            if (atEnd()) {
                throw SyntaxProblem{start, "a quoted label is not closed"};
            }
            const char c = peek();
            advance();
            if (c != quote) {
                label.push_back(c);
            } else if (!atEnd() && peek() == quote) {
                label.push_back(quote);
                advance();
            } else {
                return label;
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Counts the line breaks before the offset, so an offset on the first line gives 1. The offset may
// equal the text's length but not exceed it.
int lineOf(std::string_view text, std::size_t at) {
    return 1 +
           static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The tree after its opening parenthesis, up to the one that closes it, without recursion so
// that deep trees cannot exhaust the stack.
void parseTreeBody(NewickScanner& scanner, NewickTree& tree) {
    // The internal node whose branches are being read; going up through internalParent takes the
    // place of a stack. In "((A,B),C);" the inner parenthesis opens node 1, A and B get parent 1,
    // its ")" returns to node 0, which gets C, and the last ")" reaches -1 and ends the loop.
    // internalParent is then {-1, 0} and leafParent {1, 1, 0}.
    int current = 0;
    tree.internalParent.push_back(-1);
    // True where a leaf or an opening parenthesis must come, that is after "(" and after ",". A
    // ")" leaves it false, so the node just closed counts as a finished item of its parent.
    bool itemExpected = true;
    while (current != -1) {
        scanner.skipSpace();
        if (scanner.atEnd()) {
            throw SyntaxProblem{scanner.position(), "the text ends before the tree is closed"};
        }
        const char c = scanner.peek();
        if (c == ';') {
            throw SyntaxProblem{scanner.position(), "\";\" before every parenthesis is closed"};
        }
        if (itemExpected) {
            if (c == '(') {
                scanner.advance();
                tree.internalParent.push_back(current);
                current = static_cast<int>(tree.internalParent.size()) - 1;
                continue;
            }
            bool quoted = false;
            const std::size_t start = scanner.position();
            std::string name = scanner.readLabel(quoted);
            // Also catches "()" and "(A,)": a ")" where an item is due gives an empty unquoted
            // label.
            if (name.empty() && !quoted) {
                throw SyntaxProblem{start, "a leaf without a name"};
            }
            scanner.skipBranchLength();
            tree.leafNames.push_back(std::move(name));
            tree.leafQuoted.push_back(quoted);
            tree.leafParent.push_back(current);
            itemExpected = false;
        } else if (c == ',') {
            scanner.advance();
            itemExpected = true;
        } else if (c == ')') {
            // What follows the root's parenthesis is read here too, so parseOneTree has only
            // blanks, comments and the ";" left to deal with.
            scanner.advance();
            scanner.skipSpace();
            bool quoted = false;
            (void)scanner.readLabel(quoted); // a support value or an internal label
            scanner.skipBranchLength();
            current = tree.internalParent[static_cast<std::size_t>(current)];
        } else {
            throw SyntaxProblem{scanner.position(), formatText("\"%c\" where \",\" or \")\" should come", c)};
        }
    }
}

class SpeciesByName {
  public:
    explicit SpeciesByName(const Dataset& data) {
        for (const Species& species : data.species) {
            // If two species share a name, the first is kept. The id must also be the species'
            // index in data.species, because speciesOfLeaf uses it as one.
            index_.try_emplace(species.name, species.id);
        }
    }
    // -1 when no species has the name.
    int find(const std::string& name) const {
        const auto found = index_.find(name);
        return found == index_.end() ? -1 : found->second;
    }

  private:
    std::unordered_map<std::string, int> index_;
};

// The species a leaf names, -1 for none when such leaves are kept (to be pruned).
int speciesOfLeaf(const SpeciesByName& species, const Dataset& data, const std::string& label, bool quoted,
                  bool keepUnmatched, std::string& name) {
    // On return `name` holds the species' own spelling, or the label unchanged when the leaf is
    // kept aside.
    name = label;
    int found = species.find(name);
    // The exact label has been tried first, so a species whose name contains underscores matches
    // as it stands. Only then are all underscores read as blanks, together and not one by one. A
    // quoted label means what it says and gets no second try.
    if (found < 0 && !quoted && label.find('_') != std::string::npos) {
        std::replace(name.begin(), name.end(), '_', ' ');
        found = species.find(name);
    }
    if (found < 0 && keepUnmatched) {
        name = label;
        return -1;
    }
    if (found < 0) {
        throw RunError(
            formatText("\n Name  %s  in tree file does not match any name in tps file", label.c_str()) +
            "\nProblems while reading the tree");
    }
    name = data.species[static_cast<std::size_t>(found)].name;
    return found;
}

// One tree from its "(" to its ";", blanks and comments before each; the scanner stops after the
// ";".
void parseOneTree(NewickScanner& scanner, NewickParse& result) {
    scanner.skipSpace();
    if (scanner.atEnd() || scanner.peek() != '(') {
        throw SyntaxProblem{scanner.position(), "the tree does not begin with \"(\""};
    }
    // Set before the body is parsed, so it holds even when the parse fails further on.
    result.opened = true;
    scanner.advance();
    parseTreeBody(scanner, result.tree);
    scanner.skipSpace();
    if (scanner.atEnd() || scanner.peek() != ';') {
        throw SyntaxProblem{scanner.position(), "the tree does not end with \";\""};
    }
    scanner.advance();
}

} // namespace

NewickParse parseNewick(std::string_view text) {
    NewickParse result;
    NewickScanner scanner(text);
    try {
        parseOneTree(scanner, result);
        scanner.skipSpace();
        if (!scanner.atEnd()) {
            throw SyntaxProblem{scanner.position(), "text follows the tree's \";\" (give one tree only)"};
        }
        result.complete = true;
    } catch (const SyntaxProblem& problem) {
        result.problem = formatText("line %i: %s", lineOf(text, problem.at), problem.what.c_str());
        // A tree read halfway is thrown away; `opened` and the problem are what remains.
        result.tree = NewickTree{};
    }
    return result;
}

NewickParse parseNextNewick(std::string_view text, std::size_t& at, int firstLine) {
    NewickParse result;
    NewickScanner scanner(text, at);
    try {
        parseOneTree(scanner, result);
        result.complete = true;
    } catch (const SyntaxProblem& problem) {
        result.problem =
            formatText("line %i: %s", lineOf(text, problem.at) + firstLine - 1, problem.what.c_str());
        result.tree = NewickTree{};
    }
    // After a failure this is where the scanner stopped, which may be before the ";" or no further
    // than it began, so a loop over several trees cannot count on progress then.
    at = scanner.position();
    return result;
}

bool holdsMoreNewick(std::string_view text, std::size_t at) {
    NewickScanner scanner(text, at);
    try {
        scanner.skipSpace();
    } catch (const SyntaxProblem&) {
        return true; // an open comment: the next parse says so
    }
    return !scanner.atEnd();
}

// Leaves take their species' ids, 0 to S - 1, as node numbers, and internal node i becomes S + i,
// so the root is S. With A, B and C as species 0, 1 and 2, "((A,B),C);" gives parent = {4, 4, 3,
// -1, 3}. A species the tree does not name keeps -1, as the root does, and one named twice keeps
// the later parent; leafSpecies, with one entry per matched leaf, is what shows either case.
ParsedTree parsedFromNewick(const NewickTree& newick, const Dataset& data, bool keepUnmatched) {
    const int S = data.speciesCount();
    const SpeciesByName species(data);
    ParsedTree parsed;
    parsed.parent.assign(static_cast<std::size_t>(S), -1);
    for (const int parent : newick.internalParent) {
        parsed.parent.push_back(parent < 0 ? -1 : S + parent);
    }
    for (std::size_t k = 0; k < newick.leafNames.size(); ++k) {
        const std::string& label = newick.leafNames[k];
        // Applies to the label as written, before matching, and so also to leaves that would be
        // kept aside. A length equal to the limit passes.
        if (label.size() > static_cast<std::size_t>(kLongestName)) {
            throw RunError(
                formatText("\nError. A name in the tree file is longer than %i characters", kLongestName) +
                "\nProblems while reading the tree");
        }
        std::string name;
        const int leaf = speciesOfLeaf(species, data, label, newick.leafQuoted[k], keepUnmatched, name);
        if (leaf < 0) {
            // A leaf without a species has no node number, as `parent` has room only for species
            // and internal nodes. Its name and the node holding it are kept in two lists that stay
            // in step.
            parsed.unmatchedNames.push_back(std::move(name));
            parsed.unmatchedParent.push_back(S + newick.leafParent[k]);
            continue;
        }
        parsed.parent[static_cast<std::size_t>(leaf)] = S + newick.leafParent[k];
        parsed.leafNames.push_back(std::move(name));
        parsed.leafSpecies.push_back(leaf);
    }
    return parsed;
}

Tree treeFromNewick(const NewickTree& newick, const Dataset& data) {
    const int S = data.speciesCount();
    ParsedTree parsed = parsedFromNewick(newick, data, false);
    checkLeaves(parsed, data);
    // A base of three branches also breaks the rule of two branches per node, so the root is
    // checked first to have it reported as an unrooted tree.
    checkRooted(parsed, S);
    checkDichotomous(parsed, S);
    return buildTree(std::move(parsed), S);
}

} // namespace vorlan
