/*
 * Parses one parenthesised tree and renumbers its nodes. readTree walks the text with a stack of
 * open groups, whose top becomes the parent of whatever is read next, and collects nodes in a
 * ReadTree under provisional numbers. Once the ";" is reached and the taxa are checked for
 * completeness, numberAsTnt copies the result into a Tree under the final numbers. The checks must
 * come first, because the renumbering relies on each group leading down to a terminal.
 */
#include "tree_reader.h"

#include "table_index.h"

#include <cctype>
#include <cstdlib>

namespace tntlite {
namespace {

// The tree as read: terminals keep their taxon numbers, groups get numbers from taxonCount up in the
// order their parentheses open.
struct ReadTree {
    std::vector<int> parent;
    std::vector<std::vector<int>> children;
    std::vector<std::string> tag;

    // With parent -1 no child link is made; terminals start this way and are linked once their
    // group is known.
    int add(int parentNode) {
        parent.push_back(parentNode);
        children.emplace_back();
        tag.emplace_back();
        const int node = static_cast<int>(parent.size()) - 1;
        if (parentNode >= 0) {
            children[at(parentNode)].push_back(node);
        }
        return node;
    }
};

// A tag runs up to the next blank or ";" (tags hold parentheses, commas, bars and slashes).
std::string readTag(Cursor& cursor) {
    std::string tag;
    // A closing parenthesis does not end a tag, so one that closes a group must be separated from
    // the tag by a blank.
    while (!cursor.atEnd() && !isBlank(cursor.peek()) && cursor.peek() != ';') {
        tag += cursor.get();
    }
    return tag;
}

int taxonOf(const Cursor& cursor, const std::string& token, const std::vector<std::string>& names) {
    // A token of digits is taken as a terminal number even if a taxon bears that name. An empty
    // token would pass as numeric too, so the caller rejects it first.
    const bool numeric = token.find_first_not_of("0123456789") == std::string::npos;
    if (numeric) {
        const long number = std::strtol(token.c_str(), nullptr, 10);
        // Nine digits fit in an int, so the length limit keeps the cast below in range.
        if (token.size() > 9 || number >= static_cast<long>(names.size())) {
            cursor.fail("terminal " + token + " does not exist: the matrix has " +
                        std::to_string(names.size()) + " taxa");
        }
        return static_cast<int>(number);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == token) {
            return static_cast<int>(i);
        }
    }
    cursor.fail("\"" + token + "\" is not a taxon of the matrix");
}

// Counts direct members, terminals and groups alike. It can run only when the group is complete,
// at its ")" or at the final ";".
void closeGroup(const Cursor& cursor, const ReadTree& tree, int group) {
    if (tree.children[at(group)].size() < 2) {
        cursor.fail("a group of the tree holds fewer than two members");
    }
}

// Terminals keep their numbers, the root is taxonCount, then each terminal in turn gives the next free
// numbers to the unnumbered groups on its way to the root, nearest first.
Tree numberAsTnt(const ReadTree& read, int taxonCount, int rootGroup) {
    const int n = static_cast<int>(read.parent.size());
    std::vector<int> number(at(n), -1);
    for (int t = 0; t < taxonCount; ++t) {
        number[at(t)] = t;
    }
    // Set before the walks below, so that each of them stops at the root and the root keeps
    // taxonCount.
    number[at(rootGroup)] = taxonCount;
    int next = taxonCount + 1;
    for (int t = 0; t < taxonCount; ++t) {
        // A numbered group ends the walk because its ancestors have numbers already. In ((2 3) (0
        // 1)) the groups are read as 5 and 6, but terminal 0 is walked first, so (0 1) becomes 5
        // and (2 3) becomes 6.
        for (int g = read.parent[at(t)]; g >= 0 && number[at(g)] < 0; g = read.parent[at(g)]) {
            number[at(g)] = next++;
        }
    }
    Tree tree;
    tree.taxonCount = taxonCount;
    tree.parent.assign(at(n), -1);
    tree.children.assign(at(n), {});
    tree.tag.assign(at(n), {});
    for (int v = 0; v < n; ++v) {
        const int numbered = number[at(v)];
        const int p = read.parent[at(v)];
        tree.parent[at(numbered)] = p >= 0 ? number[at(p)] : -1;
        tree.tag[at(numbered)] = read.tag[at(v)];
        // Only the numbers change; the children stay in the order of the text.
        for (const int child : read.children[at(v)]) {
            tree.children[at(numbered)].push_back(number[at(child)]);
        }
    }
    return tree;
}

} // namespace

Tree readTree(Cursor& cursor, const std::vector<std::string>& taxonNames) {
    const int taxonCount = static_cast<int>(taxonNames.size());
    if (taxonCount < 2) {
        cursor.fail("a tree needs a matrix of at least two taxa");
    }
    ReadTree read;
    // Adding the terminals first makes their node numbers equal their taxon numbers, and groups
    // start at taxonCount.
    for (int t = 0; t < taxonCount; ++t) {
        read.add(-1);
    }
    std::vector<char> seen(at(taxonCount), 0);
    std::vector<int> open;
    int rootGroup = -1;
    for (;;) {
        cursor.skipBlanks();
        if (cursor.atEnd()) {
            cursor.fail("the tree is not ended by \";\"");
        }
        const char c = cursor.peek();
        if (c == ';') {
            cursor.get();
            break;
        }
        if (c == '(') {
            cursor.get();
            // An empty stack with a root already set means the outermost group has closed, so a
            // further "(" would begin a second tree.
            if (open.empty() && rootGroup >= 0) {
                cursor.fail("more than one tree in one tread, or a group outside the tree");
            }
            const int group = read.add(open.empty() ? -1 : open.back());
            if (rootGroup < 0) {
                rootGroup = group;
            }
            open.push_back(group);
            continue;
        }
        if (c == ')') {
            cursor.get();
            if (open.empty()) {
                cursor.fail("\")\" without its \"(\"");
            }
            closeGroup(cursor, read, open.back());
            // The "=" must follow the parenthesis directly, as no blanks are skipped here. The
            // group stays on the stack until its tag is stored.
            if (cursor.peek() == '=') {
                cursor.get();
                read.tag[at(open.back())] = readTag(cursor);
            }
            open.pop_back();
            continue;
        }
        const std::string token = cursor.readToken("();=");
        if (token.empty()) {
            cursor.fail(std::string("unexpected \"") + c + "\" in the tree");
        }
        const int taxon = taxonOf(cursor, token, taxonNames);
        if (open.empty()) {
            cursor.fail("terminal " + token + " stands outside the tree's parentheses");
        }
        // A second appearance would overwrite the parent and leave the terminal listed in two
        // groups.
        if (seen[at(taxon)]) {
            cursor.fail("terminal " + token + " appears twice in the tree");
        }
        seen[at(taxon)] = 1;
        read.parent[at(taxon)] = open.back();
        read.children[at(open.back())].push_back(taxon);
        if (cursor.peek() == '=') {
            cursor.get();
            read.tag[at(taxon)] = readTag(cursor);
        }
    }
    // Groups left open get the same size check, innermost first: "(0 (1 2;" reads as (0 (1 2)).
    while (!open.empty()) {
        closeGroup(cursor, read, open.back());
        open.pop_back();
    }
    if (rootGroup < 0) {
        cursor.fail("the tree is empty");
    }
    // An absent taxon would still have parent -1 and look like a second root.
    for (int t = 0; t < taxonCount; ++t) {
        if (!seen[at(t)]) {
            cursor.fail("taxon " + std::to_string(t) + " (" + taxonNames[at(t)] +
                        ") is missing from the tree");
        }
    }
    return numberAsTnt(read, taxonCount, rootGroup);
}

} // namespace tntlite
