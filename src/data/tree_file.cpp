/*
 * Reads a species tree from text in one of three notations. The whole stream is taken into memory
 * first, because the format is judged by the text and a failed reading goes through it again for
 * its leaf names. A Newick text without a complete tree falls on to the tread reader. When a
 * reader throws, the leaf names are gathered for the hints on `notes`, and the same error then
 * goes on to the caller.
 */
#include "data/tree_file.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/line_reader.h"
#include "data/name_hints.h"
#include "data/newick_reader.h"
#include "data/nexus_reader.h"
#include "data/tree_reader.h"

#include <cctype>
#include <sstream>
#include <string_view>

namespace vorlan {

namespace {

enum class TreeFormat { Tread, Newick, Nexus };

// A tread command: "tread" at the start of a line (after blanks), outside comments in square
// brackets and outside quoted labels, where Newick files may hold the word.
bool hasTreadCommand(std::string_view text) {
    bool lineStart = true;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '[' || c == '\'' || c == '"') {
            // A comment or quoted label is skipped whole, newlines included. One that never closes
            // leaves no text outside it, so the search ends without a command.
            const std::size_t close = text.find(c == '[' ? ']' : c, at + 1);
            if (close == std::string_view::npos) {
                return false;
            }
            at = close;
            lineStart = false;
        } else if (c == '\n') {
            lineStart = true;
        } else if (lineStart && !isBlank(c)) {
            // The test is made at the first non-blank character of a line: "  tread 'x'" is a
            // command, while in "(tread,B);" the parenthesis has already cleared lineStart.
            if (beginsWithIgnoringCase(text.substr(at), "tread")) {
                return true;
            }
            lineStart = false;
        }
    }
    return false;
}

// Windows editors start a UTF-8 file with a byte-order mark; Newick writers never need one.
std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

TreeFormat formatOf(std::string_view text) {
    if (isNexusText(text)) {
        return TreeFormat::Nexus;
    }
    if (hasTreadCommand(text)) {
        return TreeFormat::Tread;
    }
    return TreeFormat::Newick;
}

std::vector<TreeLabel> labelsOf(const NewickTree& tree) {
    std::vector<TreeLabel> labels;
    for (std::size_t k = 0; k < tree.leafNames.size(); ++k) {
        labels.push_back({tree.leafNames[k], !tree.leafQuoted[k]});
    }
    return labels;
}

// The leaf names after the line holding "tread", as the tread reader takes them: words between
// blanks and parentheses, up to the ";".
std::vector<TreeLabel> treadLabelsOf(const std::string& text) {
    const std::string lower = lowerCase(text);
    std::vector<TreeLabel> labels;
    const std::size_t tread = lower.find("tread");
    // The offset found in the lowered copy is used in `text`, which holds only while lowerCase
    // keeps every byte in its place. npos is passed on, so a missing word and a missing line end
    // leave by the same test.
    const std::size_t lineEnd = tread == std::string::npos ? tread : text.find('\n', tread);
    if (lineEnd == std::string::npos) {
        return labels;
    }
    std::string word;
    for (std::size_t at = lineEnd; at < text.size() && text[at] != ';'; ++at) {
        const char c = text[at];
        if (isBlank(c) || c == '(' || c == ')') {
            if (!word.empty()) {
                labels.push_back({word, true});
            }
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    return labels;
}

// The tree's leaf names, for the hints; none when the tree text cannot be parsed that far.
std::vector<TreeLabel> leafLabels(TreeFormat format, const std::string& text, std::string_view body) {
    // The reader has already written its notes once; this second reading sends them to a stream
    // that is not printed.
    std::ostringstream dropped;
    try {
        switch (format) {
        case TreeFormat::Nexus:
            return labelsOf(readNexusTree(body, "", dropped));
        case TreeFormat::Newick: {
            const NewickParse newick = parseNewick(body);
            // An incomplete Newick text was handed to the tread reader, so its names are taken the
            // tread way too.
            return newick.complete ? labelsOf(newick.tree) : treadLabelsOf(text);
        }
        case TreeFormat::Tread:
            return treadLabelsOf(text);
        }
    } catch (const RunError&) {
    }
    // An error here only means that there are no names to compare; the caller still has the first
    // error to pass on.
    return {};
}

Tree readTreeText(TreeFormat format, const std::string& text, std::string_view body,
                  const std::string& sourceName, const Dataset& data, std::ostream& notes) {
    if (format == TreeFormat::Nexus) {
        return treeFromNewick(readNexusTree(body, sourceName, notes), data);
    }
    if (format == TreeFormat::Newick) {
        const NewickParse newick = parseNewick(body);
        if (newick.complete) {
            return treeFromNewick(newick.tree, data);
        }
        if (newick.opened) {
            printText(notes, "\nNote: %s is not read as a Newick tree: %s", sourceName.c_str(),
                      newick.problem.c_str());
            notes.flush();
        }
    }
    // The tread reader gets the text with any byte-order mark still on it: it looks for "tread"
    // anywhere in a line, so bytes before the word do no harm.
    std::istringstream treadText(text);
    return readTree(treadText, sourceName, data);
}

} // namespace

Tree readTreeFile(std::istream& in, const std::string& sourceName, const Dataset& data, std::ostream& notes) {
    const std::string text = readWholeStream(in);
    if (in.bad()) {
        throw RunError(formatText("\nError. \"%s\" could not be read", sourceName.c_str()));
    }
    const std::string_view body = withoutByteOrderMark(text);
    // The mark must be off before this step: as a non-blank character it would clear lineStart and
    // hide a tread command on the first line.
    const TreeFormat format = formatOf(body);
    try {
        return readTreeText(format, text, body, sourceName, data, notes);
    } catch (const RunError&) {
        noteCloseNames(leafLabels(format, text, body), data, notes);
        throw;
    }
}

} // namespace vorlan
