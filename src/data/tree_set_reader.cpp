#include "data/tree_set_reader.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/line_reader.h"
#include "data/newick_reader.h"
#include "data/tree_building.h"
#include "data/tree_pruning.h"
#include "data/tree_reader.h"

#include <sstream>

namespace vorlan {

namespace {

// A tree's own reading message, with the tree it is about.
[[noreturn]] void failInTree(const RunError& error, const std::string& name, const std::string& sourceName) {
    throw RunError(error.what() + formatText("\n(in tree %s of %s)", name.c_str(), sourceName.c_str()));
}

bool startsWithNewick(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    return at < text.size() && (text[at] == '(' || text[at] == '[');
}

} // namespace

TreeSetReader::TreeSetReader(std::string text, std::string sourceName, const Dataset& data,
                             TreeReading reading, TreeSetChoice choice)
    : text_(std::move(text)), sourceName_(std::move(sourceName)), data_(data), reading_(reading),
      choice_(choice) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (std::string_view(text_).starts_with(kByteOrderMark)) {
        at_ = kByteOrderMark.size();
    }
    const std::string_view body = std::string_view(text_).substr(at_);
    if (isNexusText(body)) {
        format_ = Format::Nexus;
        nexus_ = std::make_unique<NexusTreeCursor>(body);
    } else if (!startsWithNewick(body)) {
        format_ = Format::Tread;
    }
}

bool TreeSetReader::nextParsed(ParsedTree& parsed, std::string& name, bool& newickText) {
    const bool keepUnmatched = reading_.pruneLeaves;
    name = formatText("%i", treesInFile_ + 1);
    newickText = format_ != Format::Tread;
    if (format_ == Format::Tread) {
        if (treadRead_) {
            return false;
        }
        treadRead_ = true;
        std::istringstream in(text_);
        parsed = parseTreadTree(in, sourceName_, data_, keepUnmatched);
        return true;
    }
    NewickParse tree;
    if (format_ == Format::Nexus) {
        std::string treeName;
        if (!nexus_->next(tree, treeName)) {
            return false;
        }
        name = formatText("%i (%s)", treesInFile_ + 1, treeName.c_str());
    } else {
        if (!holdsMoreNewick(text_, at_)) {
            return false;
        }
        tree = parseNextNewick(text_, at_);
    }
    if (!tree.complete) {
        throw RunError(formatText("\nError. The tree %s of %s cannot be read: %s", name.c_str(),
                                  sourceName_.c_str(), tree.problem.c_str()) +
                       "\nProblems while reading the tree");
    }
    parsed = parsedFromNewick(tree.tree, data_, keepUnmatched);
    return true;
}

Tree TreeSetReader::checked(ParsedTree&& parsed, bool newickText, const std::string& name,
                            std::ostream& notes) const {
    const int S = data_.speciesCount();
    const std::vector<std::string> removed = pruneUnmatchedLeaves(parsed, S);
    if (!removed.empty() && taken_ == 0) {
        std::string names;
        for (const std::string& leaf : removed) {
            names += (names.empty() ? "" : ", ") + leaf;
        }
        printText(notes,
                  "\nNote: --prune removed %zu leaves of the first tree that name no species of the data: %s",
                  removed.size(), names.c_str());
        notes.flush();
    }
    try {
        checkLeaves(parsed, data_);
        if (newickText) {
            checkRooted(parsed, S);
        }
        checkDichotomous(parsed, S);
    } catch (const RunError& error) {
        failInTree(error, name, sourceName_);
    }
    return buildTree(std::move(parsed), S);
}

bool TreeSetReader::next(Tree& tree, std::ostream& notes) {
    if (!choice_.all && taken_ >= choice_.limit) {
        return false;
    }
    ParsedTree parsed;
    std::string name;
    bool newickText = false;
    while (true) {
        try {
            if (!nextParsed(parsed, name, newickText)) {
                break;
            }
        } catch (const RunError& error) {
            if (taken_ == 0 && treesInFile_ == 0) {
                throw;
            }
            failInTree(error, name, sourceName_);
        }
        ++treesInFile_;
        if (treesInFile_ > choice_.burnin) {
            tree = checked(std::move(parsed), newickText, name, notes);
            ++taken_;
            return true;
        }
    }
    if (taken_ == 0) {
        throw RunError(formatText("\nError. %s holds %i trees: none is left after a burn-in of %i",
                                  sourceName_.c_str(), treesInFile_, choice_.burnin));
    }
    return false;
}

} // namespace vorlan
