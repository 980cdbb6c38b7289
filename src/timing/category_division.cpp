/*
 * Tries a timing change on one species by cutting its age span, or part of it, into equal
 * categories and measuring how far their mean shapes lie from a reference's stage means. The steps
 * depend on each other in order: bounds, then the category of each configuration, then the
 * category means, then the distance. The reference means are computed apart, from the stages
 * already stored on the specimens. Both tables use K rows per species, so category c is compared
 * with stage c.
 */
#include "timing/category_division.h"

#include "core/table_index.h"
#include "stages/configuration_distance.h"

#include <cstddef>

namespace vorlan {

namespace {

// The age span that a change divides evenly, the first category and the number of categories.
// Onset stretches count their bounds down from the upper end of the span, every other change up
// from the lower end; both multiply c by the span before dividing.
struct EvenDivision {
    double lower = 0.0;
    double upper = 0.0;
    int first = 0;
    int count = 0;
    bool fromUpperEnd = false;
};

// A later onset or an earlier offset lowers the number of categories; an earlier onset or a later
// offset keeps the upper or lower categories in use and narrows the age span instead. With K = 10,
// offset -2 cuts min to max into categories 0 to 7, while offset +2 cuts min to bound 8 into
// categories 0 to 9.
EvenDivision divisionFor(const TimingChange& change, const Species& species, const StageModel& stages,
                         int speciesIndex) {
    const int K = stages.stageCount;
    const double min = species.minAge;
    const double max = species.maxAge;
    auto B = [&](int k) { return stages.bound(speciesIndex, k); };
    const int a = change.onset;
    const int b = change.offset;
    switch (change.kind) {
    case ChangeKind::OffsetStretch:
        return b < 0 ? EvenDivision{min, max, 0, K + b, false} : EvenDivision{min, B(K - b), 0, K, false};
    case ChangeKind::OnsetStretch:
        return a < 0 ? EvenDivision{B(-a), max, 0, K, true} : EvenDivision{min, max, a, K - a, true};
    default:
        if (a > 0 && b < 0) {
            return {min, max, a, K - a + b, false};
        }
        if (a < 0 && b < 0) {
            return {B(-a), max, 0, K + b, false};
        }
        if (a > 0 && b > 0) {
            return {min, B(K - b), a, K - a, false};
        }
        // Onset earlier and offset later move both ends of the span inwards: with K = 10, a = -2
        // and b = 3, stages 2 to 6 of the compared species are spread over all 10 categories.
        return {B(-a), B(K - b), 0, K, false};
    }
}

} // namespace

CategoryBounds setCategoryBounds(const TimingChange& change, const Species& species, const StageModel& stages,
                                 int speciesIndex) {
    CategoryBounds categories;
    setCategoryBounds(change, species, stages, speciesIndex, categories);
    return categories;
}

void setCategoryBounds(const TimingChange& change, const Species& species, const StageModel& stages,
                       int speciesIndex, CategoryBounds& categories) {
    const EvenDivision division = divisionFor(change, species, stages, speciesIndex);
    categories.first = division.first;
    categories.last = division.first + division.count - 1;
    categories.bound.assign(at(stages.stageCount + 1), 0.0);
    const double span = division.upper - division.lower;
    for (int c = 0; c <= division.count; ++c) {
        // Counting down makes the top bound exactly `upper`, since c is 0 there. For a span of 0
        // to 14 with first 3 and count 7, bound[10] is 14, bound[9] is 12 and bound[3] is 0.
        if (division.fromUpperEnd) {
            categories.bound[at(division.first + division.count - c)] =
                division.upper - c * span / division.count;
        } else {
            categories.bound[at(division.first + c)] = division.lower + c * span / division.count;
        }
    }
}

void assignCategories(const CategoryBounds& categories, const Species& species, const Dataset& data,
                      std::vector<int>& category) {
    const std::vector<double>& T = categories.bound;
    category.assign(species.specimenIndex.size(), -1);
    for (std::size_t m = 0; m < species.specimenIndex.size(); ++m) {
        const double age = data.specimens[at(species.specimenIndex[m])].age;
        for (int c = categories.first; c <= categories.last; ++c) {
            // An age on an inner bound falls in the lower of its two categories. When first is 3,
            // an age equal to bound[3] matches nothing and stays -1.
            const bool aboveLower = c == 0 ? T[at(c)] <= age : T[at(c)] < age;
            if (aboveLower && age <= T[at(c + 1)]) {
                category[m] = c;
            }
        }
    }
}

bool computeCategoryMeans(const CategoryBounds& categories, const Species& species, const Dataset& data,
                          CategoryScratch& scratch) {
    ConfigurationTable& means = scratch.categoryMeans;
    const int K = static_cast<int>(categories.bound.size()) - 1;
    if (means.size() != K || means.landmarkCount() != data.landmarkCount) {
        means.resize(K, data.landmarkCount);
    }
    scratch.memberCount.assign(at(K), 0);
    for (int c = 0; c < K; ++c) {
        for (Landmark& point : means[c]) {
            point = Landmark{};
        }
    }
    for (std::size_t m = 0; m < species.specimenIndex.size(); ++m) {
        // Goes by position in specimenIndex, so assignCategories must have filled the scratch for
        // this same species first.
        const int c = scratch.category[m];
        if (c < 0) {
            continue;
        }
        addConfiguration(data.shapes[species.specimenIndex[m]], means[c]);
        ++scratch.memberCount[at(c)];
    }
    bool everyCategoryFilled = true;
    for (int c = 0; c < K; ++c) {
        const int count = scratch.memberCount[at(c)];
        if (count == 0) {
            // An empty category outside first to last is expected; one inside makes the result
            // false, yet the loop still finishes all K means.
            everyCategoryFilled = everyCategoryFilled && (c < categories.first || c > categories.last);
        }
        divideIntoMean(means[c], count);
    }
    return everyCategoryFilled;
}

ConfigurationTable computeReferenceMeans(const Dataset& data, int stageCount) {
    const int S = data.speciesCount();
    ConfigurationTable means(S * stageCount, data.landmarkCount);
    std::vector<int> count(at(stageCount));
    for (int i = 0; i < S; ++i) {
        const Species& species = data.species[at(i)];
        count.assign(at(stageCount), 0);
        for (const int index : species.specimenIndex) {
            const int s = data.specimens[at(index)].stage;
            // A stage outside the range has no row of its own: its index would fall in another
            // species' rows or outside the table.
            if (s < 0 || s >= stageCount) {
                continue;
            }
            addConfiguration(data.shapes[index], means[i * stageCount + s]);
            ++count[at(s)];
        }
        for (int s = 0; s < stageCount; ++s) {
            divideIntoMean(means[i * stageCount + s], count[at(s)]);
        }
    }
    return means;
}

double transformedDistance(const CategoryBounds& categories, const ConfigurationTable& referenceMeans,
                           int reference, const ConfigurationTable& categoryMeans, int dimensionCount,
                           bool endpointsOnly) {
    // K must also be the stage count of referenceMeans, whose rows run species by species: with K
    // = 10, stage 3 of reference 2 is row 23.
    const int K = categoryMeans.size();
    auto distanceAt = [&](int c) {
        return configurationDistance(referenceMeans[reference * K + c], categoryMeans[c], dimensionCount);
    };
    if (endpointsOnly) {
        return (distanceAt(categories.first) + distanceAt(categories.last)) * 0.5;
    }
    double sum = 0.0;
    int compared = 0;
    for (int c = categories.first; c <= categories.last; ++c) {
        if (isMissing(referenceMeans[reference * K + c]) || isMissing(categoryMeans[c])) {
            continue;
        }
        sum += distanceAt(c);
        ++compared;
    }
    // Divides by the categories compared, not those used: with one of five missing, the sum is
    // divided by 4.
    return compared == 0 ? kInvalidVariant : sum / compared;
}

} // namespace vorlan
