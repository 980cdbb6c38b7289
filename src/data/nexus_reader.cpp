/*
 * Finds the trees in a NEXUS text and hands their Newick part to the Newick parser. One way
 * through takes a whole text, locates the first tree and counts the others in its block; the other
 * goes through a stream statement by statement and gives one tree per call. Both split text into
 * words with the same scanner, which takes quoted labels and comments as units, so that a ";"
 * inside them ends nothing. Leaf labels are replaced from the translation table after the parse,
 * and matching them with species is left to the caller.
 */
#include "data/nexus_reader.h"

#include "core/errors.h"
#include "core/text_format.h"

#include <cctype>
#include <memory>
#include <unordered_map>

namespace vorlan {

namespace {

bool isNexusSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isNexusPunctuation(char c) {
    return c == '(' || c == ')' || c == '[' || c == ']' || c == ',' || c == ';' || c == '=';
}

// One word of a NEXUS text.
struct Word {
    std::string text;
    // Tells a quoted ";" or "=" from punctuation; for a translated name it goes on into
    // leafQuoted.
    bool quoted = false;
};

// Words of a NEXUS text: comments in square brackets (which may nest) are passed over, a label in
// single quotes is one word (a doubled quote standing for one), punctuation is a word of its own.
class NexusScanner {
  public:
    explicit NexusScanner(std::string_view text) : text_(text) {}

    // After next(), this is directly behind the word read, before any blanks and comments that
    // follow. atEnd(), by contrast, moves past them.
    std::size_t position() const { return at_; }
    bool atEnd() {
        skipSpace();
        return at_ >= text_.size();
    }

    // An empty unquoted word at the end of the text.
    Word next() {
        skipSpace();
        Word word;
        if (at_ >= text_.size()) {
            return word;
        }
        const char c = text_[at_];
        if (c == '\'') {
            word.quoted = true;
            word.text = readQuoted();
        } else if (isNexusPunctuation(c)) {
            word.text = std::string(1, c);
            ++at_;
        } else {
            // The first character is already known to be no blank, punctuation or quote, so the
            // word is never empty and the scanner moves on.
            const std::size_t start = at_;
            while (at_ < text_.size() && !isNexusSpace(text_[at_]) && !isNexusPunctuation(text_[at_]) &&
                   text_[at_] != '\'') {
                ++at_;
            }
            word.text = std::string(text_.substr(start, at_ - start));
        }
        return word;
    }

    // Passes every word up to and including the next ";".
    void skipCommand() {
        while (!atEnd()) {
            const Word word = next();
            if (word.text == ";" && !word.quoted) {
                return;
            }
        }
    }

  private:
    void skipSpace() {
        while (at_ < text_.size()) {
            if (isNexusSpace(text_[at_])) {
                ++at_;
            } else if (text_[at_] == '[') {
                skipComment();
            } else {
                return;
            }
        }
    }

    // Called on a "[", so the depth is 1 after the first step. In "[a[b]c]" it runs 1, 2, 1, 0,
    // and the inner "]" does not end the comment. A comment left open takes the rest of the text.
    void skipComment() {
        int depth = 0;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '[') {
                ++depth;
            } else if (c == ']' && --depth == 0) {
                return;
            }
        }
    }

    std::string readQuoted() {
        std::string label;
        ++at_;
        // A label left open ends with the text, without an error.
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c != '\'') {
                label.push_back(c);
            } else if (at_ < text_.size() && text_[at_] == '\'') {
                label.push_back('\'');
                ++at_;
            } else {
                break;
            }
        }
        return label;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// What the TREES block gives: the translation of tree labels and where the first tree's text lies.
struct TreesBlock {
    std::unordered_map<std::string, Word> translate;
    std::size_t firstTreeStart = 0; // just after the "=" of the first TREE command
    std::size_t firstTreeEnd = 0;   // just after the ";" that ends it
    std::string firstTreeName;
    // Counts the trees of the first TREES block that holds any; later blocks are not looked at.
    int treeCount = 0;
};

// Reads a label, a name and a separator in turn: "1 A, 2 B;" gives two entries. If a label comes
// twice, the later name replaces the earlier one.
void readTranslateTable(NexusScanner& scanner, TreesBlock& block) {
    while (!scanner.atEnd()) {
        const Word key = scanner.next();
        // A ";" where a label is due ends an empty table, or one with a comma after its last
        // entry.
        if (key.text == ";" && !key.quoted) {
            return;
        }
        const Word name = scanner.next();
        block.translate[key.text] = name;
        const Word separator = scanner.next();
        if (separator.text == ";" && !separator.quoted) {
            return;
        }
    }
}

// TREE [*] name = [&R] (...);
void readTreeCommand(NexusScanner& scanner, TreesBlock& block) {
    Word word = scanner.next();
    if (word.text == "*" && !word.quoted) {
        word = scanner.next();
    }
    const std::string name = word.text;
    if (word.text != "=" || word.quoted) {
        word = scanner.next();
    }
    if (word.text != "=") {
        scanner.skipCommand();
        return;
    }
    // Taken before another word is read, so a comment such as [&R] stays in the tree's text, where
    // the Newick scanner passes over it. skipCommand then goes over the tree word by word to its
    // ";" without checking the syntax.
    const std::size_t start = scanner.position();
    scanner.skipCommand();
    // Only the first tree's place and name are kept; the rest just add to the count.
    if (block.treeCount == 0) {
        block.firstTreeStart = start;
        block.firstTreeEnd = scanner.position();
        block.firstTreeName = name;
    }
    ++block.treeCount;
}

void readTreesBlock(NexusScanner& scanner, TreesBlock& block) {
    while (!scanner.atEnd()) {
        const std::string command = lowerCase(scanner.next().text);
        if (command == "end" || command == "endblock") {
            scanner.skipCommand();
            return;
        }
        if (command == "translate") {
            readTranslateTable(scanner, block);
        } else if (command == "tree" || command == "utree") {
            readTreeCommand(scanner, block);
        } else if (command != ";") {
            // A lone ";" is already a finished command, and skipping from there would swallow the
            // one after it.
            scanner.skipCommand();
        }
    }
}

// Goes command by command, so that "end" closes the block only where it begins a command, not
// where it turns up among a command's words.
void skipBlock(NexusScanner& scanner) {
    while (!scanner.atEnd()) {
        const std::string command = lowerCase(scanner.next().text);
        if (command == "end" || command == "endblock") {
            scanner.skipCommand();
            return;
        }
        if (command != ";") {
            scanner.skipCommand();
        }
    }
}

TreesBlock findTrees(std::string_view text) {
    NexusScanner scanner(text);
    scanner.next(); // #NEXUS
    TreesBlock block;
    // A TREES block without any tree does not end the search.
    while (!scanner.atEnd() && block.treeCount == 0) {
        if (lowerCase(scanner.next().text) != "begin") {
            continue;
        }
        const std::string name = lowerCase(scanner.next().text);
        scanner.skipCommand();
        if (name == "trees") {
            readTreesBlock(scanner, block);
        } else {
            skipBlock(scanner);
        }
    }
    return block;
}

// The tree text with everything before it blanked, so that the Newick reader's line numbers
// are those of the file.
std::string treeTextInPlace(std::string_view text, const TreesBlock& block) {
    // Cut off behind the first tree's ";", because parseNewick refuses a text that goes on after
    // it.
    std::string tree(text.substr(0, block.firstTreeEnd));
    for (std::size_t i = 0; i < block.firstTreeStart; ++i) {
        if (tree[i] != '\n') {
            tree[i] = ' ';
        }
    }
    return tree;
}

} // namespace

NexusTreeCursor::NexusTreeCursor(std::istream& in, int line) : statements_(in, line) {}

// Reads statements until one is a tree, and returns true for it even if it cannot be parsed, so
// the caller has to look at tree.complete; false means the statements have run out. The open block
// and the translation table are kept in members because they must still hold for trees returned by
// later calls.
bool NexusTreeCursor::next(NewickParse& tree, std::string& name) {
    std::string statement;
    int firstLine = 1;
    while (statements_.next(statement, firstLine)) {
        NexusScanner scanner(statement);
        std::string command = lowerCase(scanner.next().text);
        // "#NEXUS" has no ";" of its own, so it shares a statement with the first command.
        if (command == "#nexus") {
            command = lowerCase(scanner.next().text);
        }
        if (command == "begin") {
            inTreesBlock_ = lowerCase(scanner.next().text) == "trees";
        } else if (command == "end" || command == "endblock") {
            inTreesBlock_ = false;
        } else if (inTreesBlock_ && command == "translate") {
            TreesBlock block;
            readTranslateTable(scanner, block);
            // A new table replaces the earlier one instead of adding to it, and then serves the
            // trees up to the next TRANSLATE.
            translate_.clear();
            for (auto& [key, word] : block.translate) {
                translate_[key] = {word.text, word.quoted};
            }
        } else if (inTreesBlock_ && (command == "tree" || command == "utree")) {
            Word word = scanner.next();
            if (word.text == "*" && !word.quoted) {
                word = scanner.next();
            }
            name = word.text;
            if (word.text != "=" || word.quoted) {
                word = scanner.next();
            }
            if (word.text != "=") {
                continue;
            }
            std::size_t at = scanner.position();
            tree = parseNextNewick(statement, at, firstLine);
            // A failed parse leaves the tree empty, so there would be nothing to translate.
            if (tree.complete) {
                for (std::size_t k = 0; k < tree.tree.leafNames.size(); ++k) {
                    const auto entry = translate_.find(tree.tree.leafNames[k]);
                    if (entry != translate_.end()) {
                        tree.tree.leafNames[k] = entry->second.first;
                        tree.tree.leafQuoted[k] = entry->second.second;
                    }
                }
            }
            return true;
        }
    }
    return false;
}

bool isNexusText(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && isNexusSpace(text[at])) {
        ++at;
    }
    // `at` is at most the text's length, where substr gives an empty piece instead of throwing, so
    // an empty or blank text is simply not NEXUS.
    return lowerCase(text.substr(at, 6)) == "#nexus";
}

NewickTree readNexusTree(std::string_view text, const std::string& sourceName, std::ostream& notes) {
    const TreesBlock block = findTrees(text);
    if (block.treeCount == 0) {
        throw RunError(formatText("\nError. The NEXUS file %s holds no tree: a TREE command in a TREES block "
                                  "should give it",
                                  sourceName.c_str()));
    }
    if (block.treeCount > 1) {
        printText(notes, "\nNote: %s holds %i trees; the first, %s, is used", sourceName.c_str(),
                  block.treeCount, block.firstTreeName.c_str());
        // Flushed before the parse, so the note is out even if the tree then cannot be read.
        notes.flush();
    }
    NewickParse parse = parseNewick(treeTextInPlace(text, block));
    if (!parse.complete) {
        throw RunError(formatText("\nError. The tree %s of %s cannot be read: %s",
                                  block.firstTreeName.c_str(), sourceName.c_str(), parse.problem.c_str()) +
                       "\nProblems while reading the tree");
    }
    NewickTree& tree = parse.tree;
    for (std::size_t k = 0; k < tree.leafNames.size(); ++k) {
        // Labels that are not in the table stay as written. The quoted flag is taken over along
        // with the name, because it is the table's spelling that will be matched with the species:
        // for a leaf 1 and the entry "1 Bufo_arenarum", the underscore may still be read as a
        // blank.
        const auto entry = block.translate.find(tree.leafNames[k]);
        if (entry != block.translate.end()) {
            tree.leafNames[k] = entry->second.text;
            tree.leafQuoted[k] = entry->second.quoted;
        }
    }
    return tree;
}

} // namespace vorlan
