#include "timing/timing_searches.h"

#include "timing/change_lists.h"

#include <cstddef>
#include <cstdlib>

namespace vorlan {

namespace {

std::size_t at(int index) {
    return static_cast<std::size_t>(index);
}

const std::vector<int>& singleChangeList(const TimingAnalysis& analysis, ChangeKind kind) {
    return kind == ChangeKind::OffsetStretch ? analysis.changes.offsetChanges : analysis.changes.onsetChanges;
}

int& bestVariantField(PairComparison& pair, ChangeKind kind) {
    switch (kind) {
    case ChangeKind::OffsetStretch:
        return pair.bestOffsetStretch;
    case ChangeKind::OnsetStretch:
        return pair.bestOnsetStretch;
    default:
        return pair.bestDoubleStretch;
    }
}

// Re-bins the compared species under `change` and leaves its category means in the scratch.
// False when a category stays empty.
bool buildCategoryMeans(SearchContext& context, const TimingChange& change, int compared,
                        CategoryBounds& categories) {
    const Species& species = context.data.species[at(compared)];
    categories = setCategoryBounds(change, species, context.stages, compared);
    assignCategories(categories, species, context.data, context.scratch.category);
    return computeCategoryMeans(categories, species, context.data, context.scratch);
}

double distanceToReference(const SearchContext& context, const CategoryBounds& categories, int reference) {
    return transformedDistance(categories, context.referenceMeans, reference, context.scratch.categoryMeans,
                               context.data.dimensionCount, context.endpointsOnly);
}

void markVariantInvalid(TimingAnalysis& analysis, ChangeKind kind, int compared, int position) {
    for (int m = 0; m < analysis.speciesCount; ++m) {
        analysis.variantCosts(kind, m, compared)[position] = kInvalidVariant;
    }
}

// The cost of the variant at `position` of the compared species against every other species as
// reference: `cost` of the transformed distance, or the invalid mark when nothing could be compared.
template <typename Cost>
void storeVariantCosts(TimingAnalysis& analysis, const SearchContext& context,
                       const CategoryBounds& categories, ChangeKind kind, int compared, int position,
                       Cost cost) {
    for (int l = 0; l < analysis.speciesCount; ++l) {
        if (l == compared) {
            continue;
        }
        const double d = distanceToReference(context, categories, l);
        analysis.variantCosts(kind, l, compared)[position] = d == kInvalidVariant ? kInvalidVariant : cost(d);
    }
}

void searchSingleStretches(TimingAnalysis& analysis, SearchContext& context, ChangeKind kind) {
    const std::vector<int>& changes = singleChangeList(analysis, kind);
    const double P = analysis.stepPenalty;
    CategoryBounds categories;
    for (int j = 0; j < analysis.speciesCount; ++j) {
        for (int i = 0; i < static_cast<int>(changes.size()); ++i) {
            const int k = changes[at(i)];
            const TimingChange change =
                kind == ChangeKind::OffsetStretch ? TimingChange{kind, 0, k} : TimingChange{kind, k, 0};
            if (!buildCategoryMeans(context, change, j, categories)) {
                markVariantInvalid(analysis, kind, j, i);
                continue;
            }
            storeVariantCosts(analysis, context, categories, kind, j, i,
                              [&](double d) { return d + P + (std::abs(k) - 1) * P; });
        }
    }
    symmetriseVariantCosts(analysis, kind);
    pickBestVariants(analysis, kind);
}

} // namespace

SearchContext makeSearchContext(const Dataset& data, const StageModel& stages, bool endpointsOnly) {
    return SearchContext{data, stages, computeReferenceMeans(data, stages.stageCount), endpointsOnly, {}};
}

void searchOffsetStretches(TimingAnalysis& analysis, SearchContext& context) {
    searchSingleStretches(analysis, context, ChangeKind::OffsetStretch);
}

void searchOnsetStretches(TimingAnalysis& analysis, SearchContext& context) {
    searchSingleStretches(analysis, context, ChangeKind::OnsetStretch);
}

void searchDoubleStretches(TimingAnalysis& analysis, SearchContext& context) {
    const ChangeKind kind = ChangeKind::DoubleStretch;
    const std::vector<int>& onset = analysis.changes.doubleOnset;
    const std::vector<int>& offset = analysis.changes.doubleOffset;
    const double P = analysis.stepPenalty;
    CategoryBounds categories;
    for (int j = 0; j < analysis.speciesCount; ++j) {
        for (int i = 0; i < static_cast<int>(onset.size()); ++i) {
            const int a = onset[at(i)];
            const int b = offset[at(i)];
            if (!isValidDoubleChange(a, b, analysis.stageCount) ||
                !buildCategoryMeans(context, TimingChange{kind, a, b}, j, categories)) {
                markVariantInvalid(analysis, kind, j, i);
                continue;
            }
            storeVariantCosts(analysis, context, categories, kind, j, i,
                              [&](double d) { return (std::abs(a) + std::abs(b)) * P + d; });
        }
    }
    symmetriseVariantCosts(analysis, kind);
    pickBestVariants(analysis, kind);
}

void runTransformations(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                        bool endpointsOnly) {
    SearchContext context = makeSearchContext(data, stages, endpointsOnly);
    searchOffsetStretches(analysis, context);
    searchOnsetStretches(analysis, context);
    searchDoubleStretches(analysis, context);
}

void symmetriseVariantCosts(TimingAnalysis& analysis, ChangeKind kind) {
    const bool isDouble = kind == ChangeKind::DoubleStretch;
    const std::vector<int> mirror =
        isDouble ? mirrorPositions(analysis.changes.doubleOnset, analysis.changes.doubleOffset)
                 : mirrorPositions(singleChangeList(analysis, kind));
    const int S = analysis.speciesCount;
    for (int j = 0; j < S; ++j) {
        for (int k = j + 1; k < S; ++k) {
            double* forward = analysis.variantCosts(kind, j, k);
            double* backward = analysis.variantCosts(kind, k, j);
            for (std::size_t p = 0; p < mirror.size(); ++p) {
                const int q = mirror[p];
                if (q < 0) {
                    continue;
                }
                const double x = forward[p];
                const double y = backward[at(q)];
                const bool averaged =
                    isDouble ? x > 0 && y > 0 : x != kInvalidVariant && y != kInvalidVariant;
                if (averaged) {
                    const double v = (x + y) * 0.5;
                    forward[p] = v;
                    backward[at(q)] = v;
                }
            }
        }
    }
}

void pickBestVariants(TimingAnalysis& analysis, ChangeKind kind) {
    const std::size_t length = kind == ChangeKind::DoubleStretch ? analysis.changes.doubleOnset.size()
                                                                 : singleChangeList(analysis, kind).size();
    const int S = analysis.speciesCount;
    for (int j = 0; j < S; ++j) {
        for (int k = 0; k < S; ++k) {
            if (j == k) {
                continue;
            }
            double* costs = analysis.variantCosts(kind, j, k);
            double best = kNoValidVariant;
            int bestPosition = -1;
            for (std::size_t p = 0; p < length; ++p) {
                if (costs[p] < best && costs[p] != kInvalidVariant) {
                    best = costs[p];
                    bestPosition = static_cast<int>(p);
                }
            }
            if (bestPosition < 0) {
                if (length > 0) {
                    costs[0] = kNoValidVariant;
                }
                bestPosition = 0;
            }
            bestVariantField(analysis.pair(j, k), kind) = bestPosition;
        }
    }
}

} // namespace vorlan
