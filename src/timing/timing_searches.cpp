#include "timing/timing_searches.h"

#include "core/parallel_tasks.h"
#include "core/table_index.h"
#include "timing/change_lists.h"

#include <cstddef>
#include <cstdlib>
#include <stdexcept>

namespace vorlan {

namespace {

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

// Re-bins the compared species (loaded in `work`) under `change` and leaves its categories and
// their means in `work`. False when a category stays empty.
bool buildCategoryMeans(const SearchContext& context, SearchWork& work, const TimingChange& change,
                        int compared) {
    const Species& species = context.data.species[at(compared)];
    setCategoryBounds(change, species, context.stages, compared, work.categories);
    return computeComparedMeans(work.categories, work.compared);
}

void loadCompared(const SearchContext& context, SearchWork& work, int compared) {
    loadComparedSpecies(context.data.species[at(compared)], context.data, context.stages.stageCount,
                        work.compared);
}

// Where the searches measure: the distance tables when the analysis keeps them, else the cost
// tables, which pricing then turns into costs in place.
double* measuredCells(TimingAnalysis& analysis, ChangeKind kind, int reference, int compared) {
    return analysis.keepsDistances ? analysis.variantDistances(kind, reference, compared)
                                   : analysis.variantCosts(kind, reference, compared);
}

// A variant that cannot be built is invalid in every record of the compared species' column,
// the diagonal included, in both the distance and the cost tables.
void markVariantInvalid(TimingAnalysis& analysis, ChangeKind kind, int compared, int slot) {
    for (int m = 0; m < analysis.speciesCount; ++m) {
        measuredCells(analysis, kind, m, compared)[slot] = kInvalidVariant;
        analysis.variantCosts(kind, m, compared)[slot] = kInvalidVariant;
    }
}

// The distance of the variant in `slot` of the compared species against every other species as
// reference, or the invalid mark when nothing could be compared.
void storeVariantDistances(TimingAnalysis& analysis, const SearchContext& context, SearchWork& work,
                           ChangeKind kind, int compared, int slot) {
    distancesToReferences(work.categories, context.references, work.compared, context.endpointsOnly,
                          work.distances);
    for (int l = 0; l < analysis.speciesCount; ++l) {
        if (l != compared) {
            measuredCells(analysis, kind, l, compared)[slot] = work.distances[at(l)];
        }
    }
}

TimingChange changeAt(const TimingAnalysis& analysis, ChangeKind kind, int position) {
    const std::size_t i = at(position);
    switch (kind) {
    case ChangeKind::OffsetStretch:
        return {kind, 0, analysis.changes.offsetChanges[i]};
    case ChangeKind::OnsetStretch:
        return {kind, analysis.changes.onsetChanges[i], 0};
    default:
        return {kind, analysis.changes.doubleOnset[i], analysis.changes.doubleOffset[i]};
    }
}

// The change of every slot of a kind, in slot order (which is list order).
std::vector<TimingChange> changesOf(const TimingAnalysis& analysis, ChangeKind kind) {
    std::vector<TimingChange> changes;
    for (const int position : analysis.held(kind).positions) {
        changes.push_back(changeAt(analysis, kind, position));
    }
    return changes;
}

// For every slot, the slot of the opposite change, or -1 when it is not held or not in the list.
std::vector<int> mirrorSlots(const TimingAnalysis& analysis, ChangeKind kind) {
    const std::vector<int> mirror =
        kind == ChangeKind::DoubleStretch
            ? mirrorPositions(analysis.changes.doubleOnset, analysis.changes.doubleOffset)
            : mirrorPositions(singleChangeList(analysis, kind));
    const HeldVariants& held = analysis.held(kind);
    std::vector<int> slots;
    for (const int position : held.positions) {
        const int q = mirror[at(position)];
        slots.push_back(q < 0 ? -1 : held.slot[at(q)]);
    }
    return slots;
}

// The cost of a variant from its distance. The formulas are evaluated exactly as written, in this
// order, so that costs equal in one evaluation are equal in every other.
double singleStretchCost(double d, int k, double P) {
    return d + P + (std::abs(k) - 1) * P;
}
double doubleStretchCost(double d, int a, int b, double P) {
    return (std::abs(a) + std::abs(b)) * P + d;
}

} // namespace

void measureStretches(TimingAnalysis& analysis, SearchContext& context, ChangeKind kind) {
    const bool isDouble = kind == ChangeKind::DoubleStretch;
    const std::vector<TimingChange> changes = changesOf(analysis, kind);
    const int S = analysis.speciesCount;
    context.work.resize(at(workerCount(S, context.threadCount)));
    // Compared species j writes only column j of the tables (every reference's cell for j), so
    // the species can be measured in any order and on any thread.
    runTasksOnWorkers(S, context.threadCount, [&](int j, int worker) {
        SearchWork& work = context.work[at(worker)];
        loadCompared(context, work, j);
        for (int i = 0; i < static_cast<int>(changes.size()); ++i) {
            const TimingChange& change = changes[at(i)];
            if ((isDouble && !isValidDoubleChange(change.onset, change.offset, analysis.stageCount)) ||
                !buildCategoryMeans(context, work, change, j)) {
                markVariantInvalid(analysis, kind, j, i);
                continue;
            }
            storeVariantDistances(analysis, context, work, kind, j, i);
        }
    });
}

void priceStretches(TimingAnalysis& analysis, ChangeKind kind) {
    const std::vector<TimingChange> changes = changesOf(analysis, kind);
    const double P = analysis.stepPenalty;
    const int S = analysis.speciesCount;
    for (int l = 0; l < S; ++l) {
        for (int j = 0; j < S; ++j) {
            if (l == j) {
                continue;
            }
            const double* distances = measuredCells(analysis, kind, l, j);
            double* costs = analysis.variantCosts(kind, l, j);
            for (std::size_t i = 0; i < changes.size(); ++i) {
                const double d = distances[i];
                const TimingChange& change = changes[i];
                if (d == kInvalidVariant) {
                    costs[i] = kInvalidVariant;
                } else if (kind == ChangeKind::DoubleStretch) {
                    costs[i] = doubleStretchCost(d, change.onset, change.offset, P);
                } else {
                    const int k = kind == ChangeKind::OffsetStretch ? change.offset : change.onset;
                    costs[i] = singleStretchCost(d, k, P);
                }
            }
        }
    }
    symmetriseVariantCosts(analysis, kind);
    pickBestVariants(analysis, kind);
}

SearchContext makeSearchContext(const Dataset& data, const StageModel& stages, bool endpointsOnly,
                                int threadCount) {
    const int K = stages.stageCount;
    return SearchContext{
        data,
        stages,
        arrangeReferenceRows(computeReferenceMeans(data, K), data.speciesCount(), K, data.dimensionCount),
        endpointsOnly,
        threadCount,
        {}};
}

void searchOffsetStretches(TimingAnalysis& analysis, SearchContext& context) {
    measureStretches(analysis, context, ChangeKind::OffsetStretch);
    priceStretches(analysis, ChangeKind::OffsetStretch);
}

void searchOnsetStretches(TimingAnalysis& analysis, SearchContext& context) {
    measureStretches(analysis, context, ChangeKind::OnsetStretch);
    priceStretches(analysis, ChangeKind::OnsetStretch);
}

void searchDoubleStretches(TimingAnalysis& analysis, SearchContext& context) {
    measureStretches(analysis, context, ChangeKind::DoubleStretch);
    priceStretches(analysis, ChangeKind::DoubleStretch);
}

void runTransformations(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                        bool endpointsOnly) {
    SearchContext context = makeSearchContext(data, stages, endpointsOnly, analysis.threadCount);
    searchOffsetStretches(analysis, context);
    searchOnsetStretches(analysis, context);
    searchDoubleStretches(analysis, context);
}

void repriceTransformations(TimingAnalysis& analysis) {
    if (!analysis.keepsDistances) {
        throw std::logic_error("repricing needs the distances the searches measured");
    }
    priceStretches(analysis, ChangeKind::OffsetStretch);
    priceStretches(analysis, ChangeKind::OnsetStretch);
    priceStretches(analysis, ChangeKind::DoubleStretch);
}

void symmetriseVariantCosts(TimingAnalysis& analysis, ChangeKind kind) {
    const bool isDouble = kind == ChangeKind::DoubleStretch;
    const std::vector<int> mirror = mirrorSlots(analysis, kind);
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
    const HeldVariants& held = analysis.held(kind);
    const std::size_t length = held.positions.size();
    const int S = analysis.speciesCount;
    for (int j = 0; j < S; ++j) {
        for (int k = 0; k < S; ++k) {
            if (j == k) {
                continue;
            }
            double* costs = analysis.variantCosts(kind, j, k);
            double best = kNoValidVariant;
            int bestPosition = -1;
            // Positions that are not held cannot be built and are never taken.
            for (std::size_t slot = 0; slot < length; ++slot) {
                if (costs[slot] < best && costs[slot] != kInvalidVariant) {
                    best = costs[slot];
                    bestPosition = held.positions[slot];
                }
            }
            if (bestPosition < 0) {
                if (length > 0) {
                    costs[held.slot[0]] = kNoValidVariant;
                }
                bestPosition = 0;
            }
            bestVariantField(analysis.pair(j, k), kind) = bestPosition;
        }
    }
}

} // namespace vorlan
