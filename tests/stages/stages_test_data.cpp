/*
 * Builds datasets in memory for the tests. An empty dataset fixes the landmark and dimension
 * counts, and specimens are then appended one at a time, which keeps shapes, specimen table,
 * species lists and counters in step. The generator uses the same path and draws all its random
 * values from one seeded engine.
 */
#include "stages_test_data.h"

#include <cmath>
#include <cstddef>
#include <random>

namespace vorlan::testing {

Dataset emptyDataset(int landmarkCount, int dimensionCount) {
    Dataset data;
    data.landmarkCount = landmarkCount;
    data.dimensionCount = dimensionCount;
    // Zero records, but the landmark count is already set, so that append can add configurations
    // of the right size.
    data.shapes.resize(0, landmarkCount);
    return data;
}

void addSpecimen(Dataset& data, const std::string& species, double age, const std::vector<Landmark>& shape) {
    int speciesIndex = 0;
    // Ends at speciesCount when the name is unknown, which is then the index the new species
    // receives.
    while (speciesIndex < data.speciesCount() &&
           data.species[static_cast<std::size_t>(speciesIndex)].name != species) {
        ++speciesIndex;
    }
    if (speciesIndex == data.speciesCount()) {
        Species added;
        added.name = species;
        added.id = speciesIndex;
        data.species.push_back(added);
    }
    // The record number also indexes the specimen table, so each append must be matched by exactly
    // one push_back there.
    const int record = data.shapes.append();
    Specimen specimen;
    specimen.age = age;
    specimen.speciesName = species;
    specimen.speciesIndex = speciesIndex;
    specimen.specimenNumber = record;
    data.specimens.push_back(specimen);
    // The shape must not have more landmarks than the dataset was created with.
    for (std::size_t l = 0; l < shape.size(); ++l) {
        data.shapes[record][l] = shape[l];
    }
    data.species[static_cast<std::size_t>(speciesIndex)].specimenIndex.push_back(record);
    data.specimensRead = record + 1;
    data.configurationCount = record + 1;
}

namespace {

// A growing quadrilateral whose far corner shears as the animal ages.
std::vector<Landmark> shapeAt(double relativeAge, double speciesShift, std::mt19937& random) {
    std::normal_distribution<double> noise(0.0, 0.01);
    const double growth = 1.0 + 0.8 * relativeAge + speciesShift;
    std::vector<Landmark> shape = {
        {0.0, 0.0, 0.0}, {growth, 0.0, 0.0}, {growth, growth, 0.0}, {0.0, growth, 0.0}};
    // The shear grows with the square of the age, 0.075 at half the range and 0.3 at its end, so
    // the change is not linear.
    shape[2].x += 0.3 * relativeAge * relativeAge;
    for (Landmark& point : shape) {
        point.x += noise(random);
        point.y += noise(random);
    }
    return shape;
}

} // namespace

Dataset generateOntogenies(int speciesCount, unsigned seed) {
    // Every draw advances this one engine: adding, removing or reordering a draw changes all the
    // values after it, and with them the data of each test that uses the seed.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> clusterSize(1, 4);
    Dataset data = emptyDataset(4, 2);
    for (int s = 0; s < speciesCount; ++s) {
        const std::string name = "species_" + std::to_string(s);
        const double start = 5.0 * unit(random);
        const double span = 5.0 + 45.0 * unit(random);
        const double shift = 0.2 * unit(random);
        // The oldest comes before the youngest, so records are not in order of age.
        std::vector<double> fractions = {1.0, 0.0};
        // Clusters near 15 % and, for most species, 70 % of the range leave gaps of half the range.
        const int clusters = s % 3 == 0 ? 1 : 2;
        for (int c = 0; c < clusters; ++c) {
            const double centre = c == 0 ? 0.15 : 0.7;
            const int size = clusterSize(random);
            for (int i = 0; i < size; ++i) {
                fractions.push_back(centre + 0.05 * unit(random));
            }
        }
        // The age is repeated exactly, but shapeAt draws new noise, so the two shapes differ.
        fractions.push_back(fractions.back()); // two specimens of one age
        for (const double fraction : fractions) {
            addSpecimen(data, name, start + span * fraction, shapeAt(fraction, shift, random));
        }
    }
    return data;
}

} // namespace vorlan::testing
