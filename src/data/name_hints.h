// Hints for a tree whose leaf names do not match the species of the data: for every name on one
// side that the other lacks, the closest names on the other side, blanks and underscores taken
// alike ("Note: Bufo_arenarum in the tree; in the data: Bufo arenarum?"). They stand beside the
// readers' own messages, on standard error.
#pragma once

#include "data/dataset.h"

#include <ostream>
#include <string>
#include <vector>

namespace vorlan {

// A leaf label as a tree file gives it.
struct TreeLabel {
    std::string name;
    bool underscoresAsBlanks = true; // an unquoted label may write blanks as underscores
};

// Whether the label names the species as the tree readers match them: exactly, or with its
// underscores read as blanks.
bool labelNamesSpecies(const TreeLabel& label, const std::string& species);

// One note per name that the other side lacks, with the closest of the names that the other side
// lacks too; nothing when every name is matched or no leaf name was read.
void noteCloseNames(const std::vector<TreeLabel>& labels, const Dataset& data, std::ostream& notes);

} // namespace vorlan
