/*
 * Hands out the trees of a file one by one, whatever its notation. The constructor looks at the
 * first significant character and sets up the matching reader; each call of next() then has
 * nextParsed bring one tree into the common ParsedTree form, passes over the burn-in, and sends
 * the first tree beyond it through checked(), which prunes, checks and builds. Two counters steer
 * this: treesInFile_ counts trees parsed and taken_ counts trees delivered.
 */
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

} // namespace

// The reader keeps a reference to `data`, which must outlive it. in_ is declared before newick_
// and nexus_, which are built on it, so it is destroyed after them.
TreeSetReader::TreeSetReader(std::unique_ptr<std::istream> in, std::string sourceName, const Dataset& data,
                             TreeReading reading, TreeSetChoice choice)
    : in_(std::move(in)), sourceName_(std::move(sourceName)), data_(data), reading_(reading),
      choice_(choice) {
    using Traits = std::istream::traits_type;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // The format is told by the first character after a byte-order mark and blanks.
    int line = 1;
    // treadText_ both saves what is consumed, for the tread parser to see again, and by its size
    // tells which byte of the mark is due. A mark, a line feed and "(" leave four characters saved
    // and line at 2.
    while (in_->peek() != Traits::eof()) {
        const char c = Traits::to_char_type(in_->peek());
        const bool markByte =
            treadText_.size() < kByteOrderMark.size() &&
            static_cast<unsigned char>(c) == static_cast<unsigned char>(kByteOrderMark[treadText_.size()]);
        if (!isBlank(c) && !markByte) {
            break;
        }
        line += c == '\n' ? 1 : 0;
        treadText_.push_back(Traits::to_char_type(in_->get()));
    }
    const Traits::int_type first = in_->peek();
    if (first == '#') {
        format_ = Format::Nexus;
        nexus_ = std::make_unique<NexusTreeCursor>(*in_, line);
    } else if (first == '(' || first == '[') {
        newick_ = std::make_unique<StatementReader>(*in_, line);
    } else {
        // An empty file also lands here, as peek() then gives the end of input.
        format_ = Format::Tread;
    }
}

bool TreeSetReader::nextParsed(ParsedTree& parsed, std::string& name, bool& newickText) {
    const bool keepUnmatched = reading_.pruneLeaves;
    // Set before any reading, so that next() can name the tree in an error. The count rises only
    // after a successful parse, hence the + 1.
    name = formatText("%i", treesInFile_ + 1);
    newickText = format_ != Format::Tread;
    if (format_ == Format::Tread) {
        if (treadRead_) {
            return false;
        }
        treadRead_ = true;
        std::istringstream in(treadText_ + StatementReader(*in_).rest());
        // Tested before parsing, so that a failed read is not reported as a fault in the tree's
        // text.
        if (in_->bad()) {
            throw RunError(formatText("\nError. \"%s\" could not be read", sourceName_.c_str()));
        }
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
        std::string statement;
        int firstLine = 1;
        // A last statement without a tree, such as blanks after the final ";", counts as the end
        // of the file.
        if (!newick_->next(statement, firstLine) || !holdsMoreNewick(statement, 0)) {
            return false;
        }
        std::size_t at = 0;
        tree = parseNextNewick(statement, at, firstLine);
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
    // Pruning comes before the checks because it changes what they see: in ((A,X),B) with X
    // unknown, the inner node goes and A joins the root, leaving (A,B). Without --prune no names
    // were set aside, and the tree passes unchanged.
    const std::vector<std::string> removed = pruneUnmatchedLeaves(parsed, S);
    // taken_ rises only after this method returns, so 0 means the first tree taken: with a burn-in
    // of 10, the eleventh of the file.
    if (!removed.empty() && taken_ == 0) {
        std::string names;
        for (const std::string& leaf : removed) {
            names += (names.empty() ? "" : ", ") + leaf;
        }
        printText(notes,
                  "\nNote: --prune removed %zu leaves of the first tree that name no species of the data: %s",
                  removed.size(), names.c_str());
        // The checks below may throw; the note is written out before that.
        notes.flush();
    }
    try {
        checkLeaves(parsed, data_);
        // Tread text skips the root check. For the others it runs first, so its message wins when
        // both checks would refuse the tree.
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
    // With a limit of 3 and a burn-in of 2, trees 3 to 5 are delivered and the sixth is never
    // read.
    if (!choice_.all && taken_ >= choice_.limit) {
        return false;
    }
    ParsedTree parsed;
    std::string name;
    bool newickText = false;
    while (true) {
        try {
            const bool read = nextParsed(parsed, name, newickText);
            // Looked at before `read`, since a stream that breaks could otherwise pass for the end
            // of the file.
            if (in_->bad()) {
                throw RunError(formatText("\nError. \"%s\" could not be read", sourceName_.c_str()));
            }
            if (!read) {
                break;
            }
        } catch (const RunError& error) {
            // An error in the file's first tree goes out as it is; later ones get the tree's name
            // added.
            if (taken_ == 0 && treesInFile_ == 0) {
                throw;
            }
            failInTree(error, name, sourceName_);
        }
        ++treesInFile_;
        // Skipped trees are parsed too, so a malformed one still ends the run, but they do not go
        // through checked().
        if (treesInFile_ > choice_.burnin) {
            // Outside the try block, because checked() already adds the tree's name to its errors
            // and would otherwise have it added twice.
            tree = checked(std::move(parsed), newickText, name, notes);
            ++taken_;
            return true;
        }
    }
    if (taken_ == 0 && treesInFile_ == 0) {
        throw RunError(formatText("\nError. The tree file %s holds no tree", sourceName_.c_str()));
    }
    // Trees were read but the burn-in covered them all, as with 100 trees and a burn-in of 100.
    if (taken_ == 0) {
        throw RunError(formatText("\nError. %s holds %i trees: none is left after a burn-in of %i",
                                  sourceName_.c_str(), treesInFile_, choice_.burnin));
    }
    return false;
}

} // namespace vorlan
