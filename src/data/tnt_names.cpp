/*
 * Rewrites species names into the form used in files for TNT and refuses a dataset whose names
 * cannot take that form. The check goes through the species in order: it tests each raw name for
 * characters that have no substitute, then rewrites it and looks the result up among those already
 * seen. The first offending name ends the pass with a RunError; the dataset itself is left
 * unchanged.
 */
#include "data/tnt_names.h"

#include "core/errors.h"
#include "core/text_format.h"

#include <algorithm>
#include <unordered_map>

namespace vorlan {

namespace {

// A ";" ends TNT's data matrix; a control character ends or breaks its line; an "&" that begins
// a line of the matrix opens a block of another kind of data.
std::string characterTntCannotCarry(const std::string& name) {
    if (!name.empty() && name.front() == '&') {
        return "\"&\" at its start";
    }
    for (const char c : name) {
        // Through a signed char, bytes above 127, as in UTF-8 letters, would be negative and pass
        // for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == ';') {
            return "\";\"";
        }
        // Tab is let through because tntTaxonName turns it into an underscore.
        if ((byte < 32 && c != '\t') || byte == 127) {
            return formatText("the control character of code %i", byte);
        }
    }
    return "";
}

} // namespace

std::string tntTaxonName(const std::string& name) {
    std::string written = name;
    std::replace_if(
        written.begin(), written.end(), [](char c) { return c == ' ' || c == '\t'; }, '_');
    return written;
}

void checkNamesForTnt(const Dataset& data) {
    std::unordered_map<std::string, const Species*> speciesByTntName;
    for (const Species& species : data.species) {
        const std::string character = characterTntCannotCarry(species.name);
        if (!character.empty()) {
            throw RunError(
                formatText("\nError. The name of species \"%s\" holds %s, which TNT cannot carry in "
                           "a name: rename the species",
                           species.name.c_str(), character.c_str()));
        }
        const std::string written = tntTaxonName(species.name);
        // try_emplace keeps the earlier entry, so with "Bufo a" followed by "Bufo_a" the message
        // can name both species.
        const auto [entry, isNew] = speciesByTntName.try_emplace(written, &species);
        if (!isNew) {
            throw RunError(formatText("\nError. Species \"%s\" and \"%s\" would both be %s in the files for "
                                      "TNT, which carry underscores for blanks: rename one of them",
                                      entry->second->name.c_str(), species.name.c_str(), written.c_str()));
        }
    }
}

} // namespace vorlan
