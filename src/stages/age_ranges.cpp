#include "stages/age_ranges.h"

#include <cstddef>

namespace vorlan {

namespace {

Specimen& specimenAt(Dataset& data, int index) {
    return data.specimens[static_cast<std::size_t>(index)];
}

// The running extremes start from the first specimen rather than from fixed sentinels, so every
// age, however large or small, can be an extreme and both extreme specimens are always set.
void computeAgeRange(Species& species, Dataset& data) {
    species.minAgeSpecimen = -1;
    species.maxAgeSpecimen = -1;
    species.minAge = 0.0;
    species.maxAge = 0.0;
    for (const int index : species.specimenIndex) {
        Specimen& specimen = specimenAt(data, index);
        specimen.speciesIndex = species.id;
        const bool first = species.minAgeSpecimen < 0;
        if (first || specimen.age < species.minAge) {
            species.minAge = specimen.age;
            species.minAgeSpecimen = index;
        }
        if (first || specimen.age > species.maxAge) {
            species.maxAge = specimen.age;
            species.maxAgeSpecimen = index;
        }
    }
}

} // namespace

void computeAgeRanges(Dataset& data) {
    for (Species& species : data.species) {
        computeAgeRange(species, data);
    }
}

void computeRelativeAges(Dataset& data) {
    for (const Species& species : data.species) {
        for (const int index : species.specimenIndex) {
            Specimen& specimen = specimenAt(data, index);
            specimen.relativeAge = (specimen.age - species.minAge) / (species.maxAge - species.minAge);
        }
    }
}

} // namespace vorlan
