// How a change in developmental timing re-bins the compared species' configurations by age into
// categories matched against the reference's stages, and the distance of the transformed ontogeny.
#pragma once

#include "data/configuration.h"
#include "data/dataset.h"
#include "stages/stage_model.h"
#include "timing/timing_analysis.h"

#include <vector>

namespace vorlan {

// A change tried on the compared species: onset moved by `onset`, offset by `offset` stages.
// An offset stretch has onset 0, an onset stretch offset 0.
struct TimingChange {
    ChangeKind kind = ChangeKind::AsIs;
    int onset = 0;
    int offset = 0;
};

// The categories used under a change (first .. last) and their age bounds: category c spans
// bound[c] .. bound[c+1]. Entries outside first .. last+1 are unused.
struct CategoryBounds {
    int first = 0;
    int last = -1;
    std::vector<double> bound; // K+1 entries
};

CategoryBounds setCategoryBounds(const TimingChange& change, const Species& species, const StageModel& stages,
                                 int speciesIndex);
// The same into `categories`, whose table of bounds keeps its room between calls.
void setCategoryBounds(const TimingChange& change, const Species& species, const StageModel& stages,
                       int speciesIndex, CategoryBounds& categories);

// The category of every configuration of the species (by position in its list), -1 for none.
// The first category is closed below only when it is category 0.
void assignCategories(const CategoryBounds& categories, const Species& species, const Dataset& data,
                      std::vector<int>& category);

// Per-call work arrays of the searches.
struct CategoryScratch {
    std::vector<int> category;        // per position in the compared species' list
    ConfigurationTable categoryMeans; // K configurations
    std::vector<int> memberCount;     // per category
};

// Marks all K category means missing, then averages every used category. Returns false when a
// used category holds no configuration: the variant cannot be built.
bool computeCategoryMeans(const CategoryBounds& categories, const Species& species, const Dataset& data,
                          CategoryScratch& scratch);

// The K stage means of every species from its configurations' stages (S x K; a stage without
// configurations is marked missing).
ConfigurationTable computeReferenceMeans(const Dataset& data, int stageCount);

// The distance between a reference's stage means and the category means over the compared
// categories: their mean over categories where neither mean is missing, or with `endpointsOnly`
// the mean of the first and the last. kInvalidVariant when no category can be compared.
double transformedDistance(const CategoryBounds& categories, const ConfigurationTable& referenceMeans,
                           int reference, const ConfigurationTable& categoryMeans, int dimensionCount,
                           bool endpointsOnly);

} // namespace vorlan
