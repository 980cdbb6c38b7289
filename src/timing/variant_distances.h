// The inner loops of the timing searches: the compared species' category means under one change,
// and their distance to every reference species at once, over tables laid out for those loops.
// Every sum is taken in the same order as in configurationDistance and transformedDistance
// (landmarks in order, then categories in order), so the distances are the same to the bit.
#pragma once

#include "data/dataset.h"
#include "timing/category_division.h"

#include <vector>

namespace vorlan {

// The stage means of every species as reference, one row over the species per stage, landmark and
// coordinate (x and y, and z only for three-dimensional data), so that the innermost loop runs
// over references; and per stage a row of flags for the means that are missing.
struct ReferenceRows {
    int speciesCount = 0;               // S
    int stageCount = 0;                 // K
    int landmarkCount = 0;              // L
    int dimensionCount = 0;             // D
    std::vector<double> values;         // [((k * L + l) * D + d) * S + r]
    std::vector<unsigned char> missing; // [k * S + r]

    const double* row(int stage, int landmark, int coordinate) const {
        return values.data() + rowIndex(stage, landmark, coordinate);
    }

  private:
    std::size_t rowIndex(int stage, int landmark, int coordinate) const;
};

// Lays out stage means (S x K configurations, as computeReferenceMeans gives them).
ReferenceRows arrangeReferenceRows(const ConfigurationTable& means, int speciesCount, int stageCount,
                                   int dimensionCount);

// configurationDistance of one configuration (L x D coordinates, z only for three-dimensional data)
// to the `stage` mean of references first .. first + count - 1: `distance[r - first]`. A distance
// does not depend on which configuration is subtracted from which, so it is also the distance of
// each reference's mean to the configuration.
void stageDistances(const ReferenceRows& references, int stage, const double* shape, int first, int count,
                    std::vector<double>& distance);

// One compared species' configurations in list order, L x D coordinates each without the z of
// two-dimensional data, with their ages, and the work arrays of its category means.
struct ComparedSpecies {
    int landmarkCount = 0;
    int dimensionCount = 0;
    std::vector<double> coordinates; // [(m * L + l) * D + d]
    std::vector<double> ages;        // [m]
    std::vector<int> category;       // [m], under the change being tried
    std::vector<double> means;       // [(c * L + l) * D + d], K category means
    std::vector<int> memberCount;    // [c]
    std::vector<int> members;        // [c * configurations + i], category c's configurations in list order
    std::vector<double> distance;    // [r], the distance of one category to every reference
    std::vector<int> compared;       // [r], the categories compared with each reference
};

// Fills `compared` with the configurations of `species`; its work arrays keep their room between calls.
void loadComparedSpecies(const Species& species, const Dataset& data, int stageCount,
                         ComparedSpecies& compared);

// assignCategories and computeCategoryMeans over the loaded species: false when a used category
// holds no configuration. Means of categories outside the used range are not kept.
bool computeComparedMeans(const CategoryBounds& categories, ComparedSpecies& compared);

// transformedDistance against every reference at once: `distances[r]` for r = 0 .. S-1, the
// compared species' own entry included (callers skip it).
void distancesToReferences(const CategoryBounds& categories, const ReferenceRows& references,
                           ComparedSpecies& compared, bool endpointsOnly, std::vector<double>& distances);
// The same against references first .. first + count - 1 only: `distances[r - first]`.
void distancesToReferences(const CategoryBounds& categories, const ReferenceRows& references,
                           ComparedSpecies& compared, bool endpointsOnly, int first, int count,
                           std::vector<double>& distances);

// The same from category means kept elsewhere: `means` holds the means of categories
// categories.first .. categories.last, one after another, L x D coordinates each; `compared` lends
// only its work arrays.
void distancesFromMeans(const CategoryBounds& categories, const double* means,
                        const ReferenceRows& references, ComparedSpecies& compared, bool endpointsOnly,
                        int first, int count, std::vector<double>& distances);

} // namespace vorlan
