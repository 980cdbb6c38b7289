// The species registry: groups the specimens read from a data file into species, numbered in
// the order of their first specimen, with names compared exactly.
#pragma once

#include "data/dataset.h"

namespace vorlan {

// Builds `data.species` from the species names of specimens 0 .. count-1: each species lists
// its specimens in file order, and each specimen gets its species' index. Returns the number
// of species.
int registerSpecies(Dataset& data, int count);

// A run needs at least four species; throws RunError otherwise.
void requireFourSpecies(const Dataset& data);

} // namespace vorlan
