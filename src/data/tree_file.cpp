#include "data/tree_file.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/line_reader.h"
#include "data/name_hints.h"
#include "data/newick_reader.h"
#include "data/nexus_reader.h"
#include "data/polytomy_resolution.h"
#include "data/tree_pruning.h"
#include "data/tree_reader.h"

#include <algorithm>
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

// The tree as its reader parses it, before the checks; `written` says whether it came from
// Newick text (NEXUS included), whose unrooted trees get their own message.
ParsedTree parseTreeText(TreeFormat format, const std::string& text, std::string_view body,
                         const std::string& sourceName, const Dataset& data, bool keepUnmatched,
                         std::ostream& notes, bool& newickText) {
    newickText = true;
    if (format == TreeFormat::Nexus) {
        return parsedFromNewick(readNexusTree(body, sourceName, notes), data, keepUnmatched);
    }
    if (format == TreeFormat::Newick) {
        const NewickParse newick = parseNewick(body);
        if (newick.complete) {
            return parsedFromNewick(newick.tree, data, keepUnmatched);
        }
        if (newick.opened) {
            printText(notes, "\nNote: %s is not read as a Newick tree: %s", sourceName.c_str(),
                      newick.problem.c_str());
            notes.flush();
        }
    }
    newickText = false;
    std::istringstream treadText(text);
    return parseTreadTree(treadText, sourceName, data, keepUnmatched);
}

void notePrunedLeaves(const std::vector<std::string>& removed, std::ostream& notes) {
    if (removed.empty()) {
        return;
    }
    std::string names;
    for (const std::string& name : removed) {
        names += (names.empty() ? "" : ", ") + name;
    }
    printText(notes, "\nNote: --prune removed %zu leaves of the tree that name no species of the data: %s",
              removed.size(), names.c_str());
    notes.flush();
}

// A node of one branch, or a base of more than two, is refused as before; polytomies below the
// base are resolved.
void checkResolvable(const ParsedTree& parsed, int speciesCount) {
    const std::vector<int> counts = branchCounts(parsed);
    const auto root = static_cast<std::size_t>(speciesCount);
    const bool oneBranchNode = std::any_of(counts.begin() + static_cast<std::ptrdiff_t>(root), counts.end(),
                                           [](int n) { return n < 2; });
    if (counts.size() <= root || counts[root] != 2 || oneBranchNode) {
        checkDichotomous(parsed, speciesCount);
    }
}

TreeResolutions readTreeText(TreeFormat format, const std::string& text, std::string_view body,
                             const std::string& sourceName, const Dataset& data, const TreeReading& reading,
                             std::ostream& notes) {
    const int S = data.speciesCount();
    bool newickText = false;
    ParsedTree parsed =
        parseTreeText(format, text, body, sourceName, data, reading.pruneLeaves, notes, newickText);
    notePrunedLeaves(pruneUnmatchedLeaves(parsed, S), notes);
    checkLeaves(parsed, data);
    if (newickText) {
        checkRooted(parsed, S);
    }
    if (reading.resolutionLimit > 0) {
        checkResolvable(parsed, S);
        return resolvePolytomies(std::move(parsed), S, reading.resolutionLimit);
    }
    checkDichotomous(parsed, S);
    return resolvePolytomies(std::move(parsed), S, 1);
}

// Without --prune, a tree whose leaves name species the data lack says how many such leaves
// --prune would drop; not when a species of the data has no leaf (a misspelt name), since the
// pruned tree would then be refused too.
void notePruneOption(const std::vector<TreeLabel>& labels, const Dataset& data, std::ostream& notes) {
    int unmatched = 0;
    for (const TreeLabel& label : labels) {
        const bool named = std::any_of(data.species.begin(), data.species.end(), [&label](const Species& s) {
            return labelNamesSpecies(label, s.name);
        });
        unmatched += named ? 0 : 1;
    }
    const bool everySpeciesHasALeaf =
        std::all_of(data.species.begin(), data.species.end(), [&labels](const Species& s) {
            return std::any_of(labels.begin(), labels.end(),
                               [&s](const TreeLabel& label) { return labelNamesSpecies(label, s.name); });
        });
    if (unmatched > 0 && everySpeciesHasALeaf) {
        printText(notes,
                  unmatched == 1 ? "\nNote: run with --prune to drop the %i leaf that has no data"
                                 : "\nNote: run with --prune to drop the %i leaves that have no data",
                  unmatched);
        notes.flush();
    }
}

} // namespace

Tree readTreeFile(std::istream& in, const std::string& sourceName, const Dataset& data, std::ostream& notes,
                  const TreeReading& reading) {
    TreeReading strict = reading;
    strict.resolutionLimit = 0;
    return readTreeResolutions(in, sourceName, data, notes, strict).resolution(0);
}

TreeResolutions readTreeResolutions(std::istream& in, const std::string& sourceName, const Dataset& data,
                                    std::ostream& notes, const TreeReading& reading) {
    const std::string text = readWholeStream(in);
    if (in.bad()) {
        throw RunError(formatText("\nError. \"%s\" could not be read", sourceName.c_str()));
    }
    const std::string_view body = withoutByteOrderMark(text);
    const TreeFormat format = formatOf(body);
    try {
        return readTreeText(format, text, body, sourceName, data, reading, notes);
    } catch (const RunError& error) {
        const std::vector<TreeLabel> labels = leafLabels(format, text, body);
        noteCloseNames(labels, data, notes);
        if (!reading.pruneLeaves &&
            std::string_view(error.what()).find("in tree file does not match") != std::string_view::npos) {
            notePruneOption(labels, data, notes);
        }
        throw;
    }
}

} // namespace vorlan
