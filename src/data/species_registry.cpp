/*
 * Turns the species names of the specimens into a list of species with links both ways, which
 * requireFourSpecies then counts, so it has to run after registerSpecies.
 */
#include "data/species_registry.h"

#include "core/errors.h"

#include <string_view>
#include <unordered_map>

namespace vorlan {

int registerSpecies(Dataset& data, int count) {
    data.species.clear();
    std::unordered_map<std::string_view, int> indexByName;
    for (int i = 0; i < count; ++i) {
        Specimen& specimen = data.specimens[static_cast<std::size_t>(i)];
        // The index offered is the next free place in data.species; a name already entered keeps
        // its old one, so A, B, A get 0, 1, 0.
        const auto [entry, isNew] = indexByName.try_emplace(specimen.speciesName, data.speciesCount());
        if (isNew) {
            Species species;
            species.name = specimen.speciesName;
            species.id = entry->second;
            data.species.push_back(std::move(species));
        }
        specimen.speciesIndex = entry->second;
        data.species[static_cast<std::size_t>(entry->second)].specimenIndex.push_back(i);
    }
    return data.speciesCount();
}

void requireFourSpecies(const Dataset& data) {
    if (data.speciesCount() < 4) {
        throw RunError("\n Error: less than four species in dataset ");
    }
}

} // namespace vorlan
