// Each species' age range (its youngest and its oldest specimen) and every specimen's age
// relative to the range of its own species.
#pragma once

#include "data/dataset.h"

namespace vorlan {

// Sets minAge, maxAge, minAgeSpecimen and maxAgeSpecimen of every species and speciesIndex of
// every specimen it lists. Among specimens sharing an extreme age the first in list order is kept.
void computeAgeRanges(Dataset& data);

// relativeAge = (age - minAge) / (maxAge - minAge) of its species, for every listed specimen.
void computeRelativeAges(Dataset& data);

} // namespace vorlan
