/*
 * Compares the leaf names of a tree with the species names of the data and writes a note for names
 * left over on either side. Matching itself is strict, through labelNamesSpecies; only the
 * leftovers are compared loosely, by edit distance on a folded form. Tree names go first, and the
 * data names offered to them are remembered so that these need no note of their own.
 */
#include "data/name_hints.h"

#include "core/text_format.h"

#include <algorithm>
#include <cctype>

namespace vorlan {

namespace {

// The form in which names are compared for hints: lower case, underscores as blanks.
std::string comparable(const std::string& name) {
    std::string form = name;
    for (char& c : form) {
        c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return form;
}

// Counts the fewest insertions, deletions and substitutions that turn a into b, keeping a single
// row of the usual table. Until row[j] is overwritten it holds the value for one letter less of a,
// and diagonal saves that older value for column j - 1. "bufo" against "bofa" gives 2.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The candidates nearest to `name`, when near enough to be a misspelling of it: a third of its
// letters wrong, or two in a short name.
std::vector<std::string> closestNames(const std::string& name, const std::vector<std::string>& candidates) {
    const std::string form = comparable(name);
    // A 13-letter name may differ by 13 / 3 = 4 edits, a 5-letter one by 2. Starting best one
    // above the limit lets a distance equal to the limit still count.
    const std::size_t allowed = std::max<std::size_t>(2, form.size() / 3);
    std::size_t best = allowed + 1;
    std::vector<std::string> closest;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = editDistance(form, comparable(candidate));
        // A strictly nearer candidate drops the earlier ones and is then added by the equality
        // test below, which also gathers ties in candidate order.
        if (distance < best) {
            best = distance;
            closest.clear();
        }
        if (distance == best) {
            closest.push_back(candidate);
        }
    }
    return closest;
}

std::string alternatives(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : " or ") + name;
    }
    return text;
}

void printHint(std::ostream& notes, const std::string& name, const char* side, const char* otherSide,
               const std::vector<std::string>& closest) {
    if (closest.empty()) {
        printText(notes, "\nNote: %s in the %s; no name in the %s is close to it", name.c_str(), side,
                  otherSide);
    } else {
        printText(notes, "\nNote: %s in the %s; in the %s: %s?", name.c_str(), side, otherSide,
                  alternatives(closest).c_str());
    }
}

} // namespace

bool labelNamesSpecies(const TreeLabel& label, const std::string& species) {
    if (label.name == species) {
        return true;
    }
    // One underscore stands for one blank, so names of different length cannot match. The reverse,
    // a blank in the label for an underscore in the species, is not accepted.
    if (!label.underscoresAsBlanks || label.name.size() != species.size()) {
        return false;
    }
    for (std::size_t i = 0; i < species.size(); ++i) {
        if (label.name[i] != species[i] && !(label.name[i] == '_' && species[i] == ' ')) {
            return false;
        }
    }
    return true;
}

void noteCloseNames(const std::vector<TreeLabel>& labels, const Dataset& data, std::ostream& notes) {
    if (labels.empty()) {
        return; // the tree was not read as far as its leaves
    }
    std::vector<std::string> treeOnly;
    std::vector<std::string> dataOnly;
    for (const TreeLabel& label : labels) {
        const bool matched =
            std::any_of(data.species.begin(), data.species.end(),
                        [&label](const Species& s) { return labelNamesSpecies(label, s.name); });
        if (!matched) {
            treeOnly.push_back(label.name);
        }
    }
    for (const Species& species : data.species) {
        const bool matched = std::any_of(labels.begin(), labels.end(), [&species](const TreeLabel& l) {
            return labelNamesSpecies(l, species.name);
        });
        if (!matched) {
            dataOnly.push_back(species.name);
        }
    }
    // A name that one side lacks is looked for among those that the other side lacks too.
    std::vector<std::string> offered;
    for (const std::string& name : treeOnly) {
        const std::vector<std::string> closest = closestNames(name, dataOnly);
        printHint(notes, name, "tree", "data", closest);
        offered.insert(offered.end(), closest.begin(), closest.end());
    }
    for (const std::string& name : dataOnly) {
        // A tree name's note has already suggested this species, so a second note would only
        // repeat the pair from the other side.
        if (std::find(offered.begin(), offered.end(), name) != offered.end()) {
            continue;
        }
        printHint(notes, name, "data", "tree", closestNames(name, treeOnly));
    }
    notes.flush();
}

} // namespace vorlan
