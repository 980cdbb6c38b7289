// Small datasets for the stage tests: specimens added one by one, and a generator of smooth
// ontogenies with large sampling gaps and noise.
#pragma once

#include "data/dataset.h"

#include <string>
#include <vector>

namespace vorlan::testing {

Dataset emptyDataset(int landmarkCount, int dimensionCount);

// Appends a specimen to the named species, registering the species at its first specimen.
void addSpecimen(Dataset& data, const std::string& species, double age, const std::vector<Landmark>& shape);

// `speciesCount` species of 4 two-dimensional landmarks whose shapes change smoothly with age;
// each species is sampled at its two ends and in one or two clusters, with wide gaps between.
Dataset generateOntogenies(int speciesCount, unsigned seed);

} // namespace vorlan::testing
