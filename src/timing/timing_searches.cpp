#include "timing/timing_searches.h"

#include "core/huge_pages.h"
#include "core/parallel_tasks.h"
#include "core/table_index.h"
#include "timing/change_choice.h"
#include "timing/change_lists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace vorlan {

namespace {

// Species per block of the searches. The distance cells of one block against another (two blocks
// of 128 x 128 pairs with 35 variants: 9 MB) stay small whatever the species count, and a block is
// large enough that re-binning each species once per block costs little beside measuring it.
constexpr int kSpeciesPerBlock = 128;

// The order must agree with kindIndex: variantRow writes the kindStart boundaries in this order,
// and kind i is read as the range from kindStart[i] up to kindStart[i + 1].
constexpr ChangeKind kSearchedKinds[3] = {ChangeKind::OffsetStretch, ChangeKind::OnsetStretch,
                                          ChangeKind::DoubleStretch};

int kindIndex(ChangeKind kind) {
    return kind == ChangeKind::OffsetStretch ? 0 : kind == ChangeKind::OnsetStretch ? 1 : 2;
}

const std::vector<int>& singleChangeList(const TimingAnalysis& analysis, ChangeKind kind) {
    return kind == ChangeKind::OffsetStretch ? analysis.changes.offsetChanges : analysis.changes.onsetChanges;
}

void setBestVariant(PairComparison& pair, ChangeKind kind, const BestVariant& best) {
    switch (kind) {
    case ChangeKind::OffsetStretch:
        pair.bestOffsetStretch = best.position;
        pair.bestOffsetStretchCost = best.cost;
        break;
    case ChangeKind::OnsetStretch:
        pair.bestOnsetStretch = best.position;
        pair.bestOnsetStretchCost = best.cost;
        break;
    default:
        pair.bestDoubleStretch = best.position;
        pair.bestDoubleStretchCost = best.cost;
        break;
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

// For every slot, the slot of the opposite change, or -1 when it is not held or not in the list.
std::vector<int> mirrorSlots(const TimingAnalysis& analysis, ChangeKind kind) {
    const std::vector<int> mirror =
        kind == ChangeKind::DoubleStretch
            ? mirrorPositions(analysis.changes.doubleOnset, analysis.changes.doubleOffset)
            : mirrorPositions(singleChangeList(analysis, kind));
    const HeldVariants& held = analysis.held(kind);
    std::vector<int> slots;
    for (const int position : held.positions) {
        // The mirror table works on list positions, so its result has to go through held.slot to
        // become a slot again. An opposite change outside the list or without a slot gives -1,
        // which symmetriseVariantCosts skips.
        const int q = mirror[at(position)];
        slots.push_back(q < 0 ? -1 : held.slot[at(q)]);
    }
    return slots;
}

// The cost of a variant from its distance. The formulas are evaluated exactly as written, in this
// order, so that costs equal in one evaluation are equal in every other.
double singleStretchCost(double d, int k, double P) {
    // Amounts to d plus |k| penalties: d = 2, k = -3 and P = 0.5 give 2 + 0.5 + 2 * 0.5 = 3.5.
    return d + P + (std::abs(k) - 1) * P;
}
double doubleStretchCost(double d, int a, int b, double P) {
    // Both ends pay for their steps: a = 2, b = -1, P = 0.5 and d = 2 give 3 * 0.5 + 2 = 3.5.
    return (std::abs(a) + std::abs(b)) * P + d;
}

double variantCost(const TimingChange& change, double d, double P) {
    // The marker must pass through unpriced. With a penalty added it would no longer equal
    // kInvalidVariant, and as a large negative number it would win as the cheapest variant.
    if (d == kInvalidVariant) {
        return kInvalidVariant;
    }
    if (change.kind == ChangeKind::DoubleStretch) {
        return doubleStretchCost(d, change.onset, change.offset, P);
    }
    return singleStretchCost(d, change.kind == ChangeKind::OffsetStretch ? change.offset : change.onset, P);
}

bool allFinite(const double* values, int count) {
    return std::all_of(values, values + count, [](double value) { return std::isfinite(value); });
}

// Cheapest variants of one record's costs (overwritten as pickBestVariant leaves them); false when
// a cost is not a finite number.
bool keepBestVariants(TimingAnalysis& analysis, const VariantRow& variants, double* costs,
                      PairComparison& pair) {
    for (const ChangeKind kind : kSearchedKinds) {
        const int first = variants.kindStart[kindIndex(kind)];
        const BestVariant best = pickBestVariant(analysis, kind, costs + first);
        const HeldVariants& held = analysis.held(kind);
        if (best.cost == kNoValidVariant && held.slotCount() > 0) {
            // No buildable variant: its first cell holds the marker, as the choice reads it.
            costs[first + held.slot[0]] = kNoValidVariant;
        }
        setBestVariant(pair, kind, best);
    }
    // Both markers are finite numbers, so only a NaN or an infinity makes this false. A NaN is
    // never picked as best, because its comparison fails, and would go unnoticed without this
    // test.
    return allFinite(costs, variants.size());
}

// One block of species measured against the references of another (or of itself): per compared
// species of the block, per variant, the distances to the block's references.
struct BlockCells {
    int comparedFirst = 0;
    int comparedCount = 0;
    int referenceFirst = 0;
    int referenceCount = 0;
    std::vector<double> cells; // [(x * V + v) * referenceCount + r]

    double at(int reference, int compared, int variant, int variantCount) const {
        const std::size_t x = vorlan::at(compared - comparedFirst);
        const std::size_t r = vorlan::at(reference - referenceFirst);
        // Neighbouring cells hold one variant against successive references. With V = 35 and 128
        // references, x = 2, variant 3 and r = 5 lie at (2 * 35 + 3) * 128 + 5 = 9349.
        return cells[(x * vorlan::at(variantCount) + vorlan::at(variant)) * vorlan::at(referenceCount) + r];
    }
};

// Re-bins compared species `x` (loaded in `work`) under `change`. False when the variant cannot
// be built.
bool buildCategoryMeans(const SearchContext& context, SearchWork& work, const TimingChange& change,
                        int compared) {
    // Position 0 of the double list is held even when its pair cannot be built, so validity has to
    // be tested here as well.
    if (change.kind == ChangeKind::DoubleStretch &&
        !isValidDoubleChange(change.onset, change.offset, context.stages.stageCount)) {
        return false;
    }
    const Species& species = context.data.species[at(compared)];
    setCategoryBounds(change, species, context.stages, compared, work.categories);
    return computeComparedMeans(work.categories, work.compared);
}

// The categories of every variant that can be built, summed.
std::size_t usedCategoryCount(const SearchContext& context, const VariantRow& variants, int compared) {
    const Species& species = context.data.species[at(compared)];
    CategoryBounds categories;
    std::size_t count = 0;
    for (const TimingChange& change : variants.change) {
        if (change.kind == ChangeKind::DoubleStretch &&
            !isValidDoubleChange(change.onset, change.offset, context.stages.stageCount)) {
            continue;
        }
        setCategoryBounds(change, species, context.stages, compared, categories);
        count += at(categories.last - categories.first + 1);
    }
    return count;
}

void buildVariantMeans(const SearchContext& context, SearchWork& work, const VariantRow& variants,
                       int compared, VariantMeans& held) {
    loadComparedSpecies(context.data.species[at(compared)], context.data, context.stages.stageCount,
                        work.compared);
    const std::size_t width = at(context.data.landmarkCount) * at(context.data.dimensionCount);
    const int V = variants.size();
    held.start.assign(at(V), -1);
    held.first.assign(at(V), 0);
    held.last.assign(at(V), -1);
    held.means.clear();
    // Room for every category of every variant at once: growing by doubling would leave freed
    // blocks of up to twice the means behind, per species of both blocks held.
    held.means.reserve(usedCategoryCount(context, variants, compared) * width);
    for (int v = 0; v < V; ++v) {
        if (!buildCategoryMeans(context, work, variants.change[at(v)], compared)) {
            continue;
        }
        const CategoryBounds& categories = work.categories;
        held.start[at(v)] = static_cast<long>(held.means.size());
        held.first[at(v)] = categories.first;
        held.last[at(v)] = categories.last;
        const double* used = work.compared.means.data() + at(categories.first) * width;
        held.means.insert(held.means.end(), used, used + at(categories.last - categories.first + 1) * width);
    }
    if (context.filtersVariants) {
        held.reach = roundingReach(held.means.data(), held.means.size());
    }
}

void loadBlockMeans(SearchContext& context, const VariantRow& variants, int first, int count,
                    BlockMeans& block) {
    block.comparedFirst = first;
    block.comparedCount = count;
    if (block.species.size() < at(count)) {
        block.species.resize(at(count));
    }
    runTasksOnWorkers(count, context.threadCount, [&](int x, int worker) {
        buildVariantMeans(context, context.work[at(worker)], variants, first + x, block.species[at(x)]);
    });
}

// The means of the block that starts at `first`, loaded into the slot that does not hold the
// block starting at `kept` when they are not held already.
const BlockMeans& heldBlockMeans(SearchContext& context, const VariantRow& variants,
                                 std::array<BlockMeans, 2>& held, int first, int count, int kept) {
    for (const BlockMeans& block : held) {
        if (block.comparedFirst == first) {
            return block;
        }
    }
    BlockMeans& slot = held[0].comparedFirst == kept ? held[1] : held[0];
    loadBlockMeans(context, variants, first, count, slot);
    return slot;
}

void measureSpecies(const SearchContext& context, SearchWork& work, const VariantRow& variants,
                    const VariantMeans& held, int compared, BlockCells& block) {
    const int V = variants.size();
    const std::size_t n = at(block.referenceCount);
    double* out = block.cells.data() + at(compared - block.comparedFirst) * at(V) * n;
    for (int v = 0; v < V; ++v, out += n) {
        const long start = held.start[at(v)];
        if (start < 0) {
            std::fill_n(out, n, kInvalidVariant);
            continue;
        }
        work.categories.first = held.first[at(v)];
        work.categories.last = held.last[at(v)];
        distancesFromMeans(work.categories, held.means.data() + start, context.references, work.compared,
                           context.endpointsOnly, block.referenceFirst, block.referenceCount, work.distances);
        std::copy_n(work.distances.begin(), n, out);
    }
}

// Re-bins compared species `compared` under each variant in turn and measures it at once, from the
// means as they are built: no copy of them is kept.
void rebinAndMeasureSpecies(const SearchContext& context, SearchWork& work, const VariantRow& variants,
                            int compared, BlockCells& block) {
    loadComparedSpecies(context.data.species[at(compared)], context.data, context.stages.stageCount,
                        work.compared);
    const int V = variants.size();
    const std::size_t n = at(block.referenceCount);
    double* out = block.cells.data() + at(compared - block.comparedFirst) * at(V) * n;
    for (int v = 0; v < V; ++v, out += n) {
        if (!buildCategoryMeans(context, work, variants.change[at(v)], compared)) {
            std::fill_n(out, n, kInvalidVariant);
            continue;
        }
        distancesToReferences(work.categories, context.references, work.compared, context.endpointsOnly,
                              block.referenceFirst, block.referenceCount, work.distances);
        std::copy_n(work.distances.begin(), n, out);
    }
}

// Measures one block; `means` holds its species' category means, or is null when each species is
// re-binned here.
void measureBlock(SearchContext& context, const VariantRow& variants, const BlockMeans* means,
                  BlockCells& block) {
    const std::size_t cells = at(block.comparedCount) * at(variants.size()) * at(block.referenceCount);
    if (cells > block.cells.capacity()) {
        reserveWithHugePages(block.cells, cells);
    }
    block.cells.resize(cells);
    runTasksOnWorkers(block.comparedCount, context.threadCount, [&](int x, int worker) {
        SearchWork& work = context.work[at(worker)];
        const int compared = block.comparedFirst + x;
        if (means == nullptr) {
            rebinAndMeasureSpecies(context, work, variants, compared, block);
        } else {
            measureSpecies(context, work, variants, means->species[at(x)], compared, block);
        }
    });
}

// Keeps the distances of one record in the analysis's tables.
void keepDistances(TimingAnalysis& analysis, const VariantRow& variants, int reference, int compared,
                   const double* distances) {
    for (const ChangeKind kind : kSearchedKinds) {
        const int i = kindIndex(kind);
        std::copy(distances + variants.kindStart[i], distances + variants.kindStart[i + 1],
                  analysis.variantDistances(kind, reference, compared));
    }
}

// Copies the kept cells out, because pricePairs works in place: the tables must go on holding
// distances without a penalty for the next repricing.
void gatherDistances(TimingAnalysis& analysis, const VariantRow& variants, int reference, int compared,
                     double* distances) {
    for (const ChangeKind kind : kSearchedKinds) {
        const int i = kindIndex(kind);
        const double* kept = analysis.variantDistances(kind, reference, compared);
        std::copy(kept, kept + (variants.kindStart[i + 1] - variants.kindStart[i]),
                  distances + variants.kindStart[i]);
    }
}

// Prices the pairs (lower, upper), lower < upper, whose two orders the cells hold: record
// [lower][upper] in `uppers` (the block of the upper species measured against the lower ones),
// [upper][lower] in `lowers`.
void priceBlockPairs(TimingAnalysis& analysis, SearchContext& context, const VariantRow& variants,
                     const BlockCells& uppers, const BlockCells& lowers) {
    const int V = variants.size();
    runTasksOnWorkers(lowers.comparedCount, context.threadCount, [&](int x, int worker) {
        SearchWork& work = context.work[at(worker)];
        work.forward.resize(at(V));
        work.backward.resize(at(V));
        const int lower = lowers.comparedFirst + x;
        // When a block meets itself, starting at lower + 1 leaves out the diagonal and visits each
        // pair once; with two different blocks every upper species already lies above lower.
        for (int upper = std::max(uppers.comparedFirst, lower + 1);
             upper < uppers.comparedFirst + uppers.comparedCount; ++upper) {
            for (int v = 0; v < V; ++v) {
                work.forward[at(v)] = uppers.at(lower, upper, v, V);
                work.backward[at(v)] = lowers.at(upper, lower, v, V);
            }
            // Has to come before pricePairs, which overwrites both buffers with costs.
            if (analysis.keepsDistances) {
                keepDistances(analysis, variants, lower, upper, work.forward.data());
                keepDistances(analysis, variants, upper, lower, work.backward.data());
            }
            pricePairs(analysis, variants, lower, upper, work.forward.data(), work.backward.data());
        }
    });
}

// The bounds of a cost, or both kInvalidVariant for a variant that cannot be built or compares
// nothing (known exactly from the float pass, which takes the same categories).
struct CostInterval {
    double low = kInvalidVariant;
    double high = kInvalidVariant;

    bool valid() const { return low != kInvalidVariant; }
};

// The cost formulas round monotonically, so the costs at the ends of a distance's interval bound
// the cost at the distance.
void costIntervals(const VariantRow& variants, double P, const float* cells, double largestRounded,
                   const FloatDistanceBound& bound, CostInterval* costs) {
    for (int v = 0; v < variants.size(); ++v) {
        if (cells[v] == kUnmeasuredDistance) {
            costs[v] = {};
            continue;
        }
        const DistanceInterval d = distanceInterval(cells[v], largestRounded, bound);
        const TimingChange& change = variants.change[at(v)];
        costs[v] = {variantCost(change, d.low, P), variantCost(change, d.high, P)};
    }
}

CostInterval hull(const CostInterval& a, const CostInterval& b) {
    return {std::min(a.low, b.low), std::max(a.high, b.high)};
}

// symmetriseVariantCosts over intervals, step for step: a double stretch's test of both costs
// above 0 that the intervals cannot decide takes the hull of both outcomes.
void symmetriseCostIntervals(const VariantRow& variants, CostInterval* forward, CostInterval* backward) {
    for (int p = 0; p < variants.size(); ++p) {
        const int q = variants.mirror[at(p)];
        if (q < 0 || !forward[p].valid() || !backward[q].valid()) {
            continue;
        }
        const CostInterval x = forward[p];
        const CostInterval y = backward[q];
        const CostInterval mean{(x.low + y.low) * 0.5, (x.high + y.high) * 0.5};
        if (variants.change[at(p)].kind != ChangeKind::DoubleStretch || (x.low > 0 && y.low > 0)) {
            forward[p] = mean;
            backward[q] = mean;
        } else if (x.high > 0 && y.high > 0) {
            forward[p] = hull(x, mean);
            backward[q] = hull(y, mean);
        }
    }
}

// The slots of one record that may hold the cheapest cost of their kind or one tied with it: the
// cheapest cost is at most U, the least upper bound of a buildable slot (or kNoValidVariant), so
// a slot whose lower bound lies above U can neither win nor tie.
void markCandidates(const VariantRow& variants, const CostInterval* costs, unsigned char* needed) {
    for (int kind = 0; kind < 3; ++kind) {
        double least = kNoValidVariant;
        for (int v = variants.kindStart[kind]; v < variants.kindStart[kind + 1]; ++v) {
            if (costs[v].valid()) {
                least = std::min(least, costs[v].high);
            }
        }
        for (int v = variants.kindStart[kind]; v < variants.kindStart[kind + 1]; ++v) {
            needed[v] = costs[v].valid() && costs[v].low <= least ? 1 : 0;
        }
    }
}

// The variants of the pair (lower, upper) to measure in doubles, in both orders: the candidates
// of every record and the cells of the other order that their symmetrised costs read. A pair
// whose coordinates floats cannot be trusted with takes every cell.
void neededCells(const SearchContext& context, const VariantRow& variants, const std::vector<int>& mirrorOf,
                 double P, const float* forwardCells, const float* backwardCells,
                 const VariantMeans& lowerMeans, const VariantMeans& upperMeans, int lower, int upper,
                 CostInterval* forwardCosts, CostInterval* backwardCosts, unsigned char* forward,
                 unsigned char* backward) {
    const int V = variants.size();
    const RoundingReach& lowerRows = context.floatReferences.reach[at(lower)];
    const RoundingReach& upperRows = context.floatReferences.reach[at(upper)];
    if (!(lowerRows.ordinary && upperRows.ordinary && lowerMeans.reach.ordinary &&
          upperMeans.reach.ordinary)) {
        for (int v = 0; v < V; ++v) {
            forward[v] = forwardCells[v] == kUnmeasuredDistance ? 0 : 1;
            backward[v] = backwardCells[v] == kUnmeasuredDistance ? 0 : 1;
        }
        return;
    }
    // Record [lower][upper] compares upper's means with lower's stage means; [upper][lower] the
    // other way round.
    costIntervals(variants, P, forwardCells,
                  std::max(lowerRows.largestRounded, upperMeans.reach.largestRounded), context.floatBound,
                  forwardCosts);
    costIntervals(variants, P, backwardCells,
                  std::max(upperRows.largestRounded, lowerMeans.reach.largestRounded), context.floatBound,
                  backwardCosts);
    symmetriseCostIntervals(variants, forwardCosts, backwardCosts);
    markCandidates(variants, forwardCosts, forward);
    markCandidates(variants, backwardCosts, backward);
    for (int v = 0; v < V; ++v) {
        const int q = variants.mirror[at(v)];
        if (forward[v] != 0 && q >= 0 && backwardCells[q] != kUnmeasuredDistance) {
            backward[q] = 2;
        }
    }
    for (int q = 0; q < V; ++q) {
        const int p = mirrorOf[at(q)];
        if (backward[q] == 1 && p >= 0 && forwardCells[p] != kUnmeasuredDistance) {
            forward[p] = 2;
        }
    }
}

// For every variant, the variant whose mirror it is, or -1. Each change has one opposite, so
// no two variants share a mirror.
std::vector<int> mirroredBy(const VariantRow& variants) {
    std::vector<int> by(at(variants.size()), -1);
    for (int p = 0; p < variants.size(); ++p) {
        const int q = variants.mirror[at(p)];
        if (q >= 0) {
            by[at(q)] = p;
        }
    }
    return by;
}

// The lower block's means turned round in floats, for the float distances of its species to
// each upper species' stage means.
void turnBlockMeans(SearchContext& context, const VariantRow& variants, const BlockMeans& block,
                    TurnedMeans& turned) {
    const int V = variants.size();
    const std::size_t width = at(context.data.landmarkCount) * at(context.data.dimensionCount);
    turned.speciesCount = block.comparedCount;
    turned.stride = (block.comparedCount + 15) / 16 * 16;
    turned.width = static_cast<int>(width);
    turned.firstRow.assign(at(V), 0);
    int rows = 0;
    for (int v = 0; v < V; ++v) {
        const CategoryBounds& categories = context.variantCategories[at(v)];
        turned.firstRow[at(v)] = rows;
        rows += std::max(0, categories.last - categories.first + 1);
    }
    const std::size_t stride = at(turned.stride);
    turned.values.assign(at(rows) * width * stride, 0.0f);
    turned.compared.assign(at(rows) * stride, 0);
    turned.built.assign(at(V) * stride, 0);
    runTasksOnWorkers(block.comparedCount, context.threadCount, [&](int x, int /*worker*/) {
        const VariantMeans& held = block.species[at(x)];
        for (int v = 0; v < V; ++v) {
            if (held.start[at(v)] < 0) {
                continue;
            }
            turned.built[at(v) * stride + at(x)] = 1;
            for (int c = held.first[at(v)]; c <= held.last[at(v)]; ++c) {
                const std::size_t row = at(turned.firstRow[at(v)] + c - held.first[at(v)]);
                const double* mean =
                    held.means.data() + held.start[at(v)] + at(c - held.first[at(v)]) * width;
                turned.compared[row * stride + at(x)] = mean[0] != kMissingConfiguration ? 1 : 0;
                for (std::size_t w = 0; w < width; ++w) {
                    turned.values[(row * width + w) * stride + at(x)] = toFilteredFloat(mean[w]);
                }
            }
        }
    });
}

// Upper species measured on one task: the lower block's turned means of a variant (about 130 KB
// at 128 species and 20 landmarks) are read once for all of them rather than once per species.
constexpr int kUppersPerTask = 8;

// The number of lower species below `upper` in the block that starts at `first`.
int pairsBelow(const BlockMeans& lowers, int upper) {
    return std::min(lowers.comparedCount, upper - lowers.comparedFirst);
}

// Float distances of uppers first .. first + count - 1 in both orders to the lower block's species
// below each: per upper g, variant v and lower species i, forwardCells and backwardCells at
// (g * V + v) * blockCount + i.
void measureUppersInFloats(const SearchContext& context, const VariantRow& variants, const BlockMeans& lowers,
                           const TurnedMeans& turned, int first, int count, SearchWork& work) {
    const int V = variants.size();
    const int L = context.data.landmarkCount;
    const int D = context.data.dimensionCount;
    const std::size_t n = at(lowers.comparedCount);
    if (work.upperMeans.size() < at(count)) {
        work.upperMeans.resize(at(count));
    }
    work.forwardCells.resize(at(count) * at(V) * n);
    work.backwardCells.resize(at(count) * at(V) * n);
    const int blockEnd = lowers.comparedFirst + lowers.comparedCount;
    for (int g = 0; g < count; ++g) {
        const int upper = first + g;
        if (upper >= blockEnd) {
            buildVariantMeans(context, work, variants, upper, work.upperMeans[at(g)]);
        }
    }
    auto meansOf = [&](int g) -> const VariantMeans& {
        const int upper = first + g;
        return upper < blockEnd ? lowers.species[at(upper - lowers.comparedFirst)] : work.upperMeans[at(g)];
    };
    for (int v = 0; v < V; ++v) {
        const CategoryBounds& categories = context.variantCategories[at(v)];
        for (int g = 0; g < count; ++g) {
            const int upper = first + g;
            const int pairs = pairsBelow(lowers, upper);
            if (pairs <= 0) {
                continue;
            }
            // Record [lower][upper] compares upper's means with each lower species' stage means;
            // [upper][lower] the lower species' means with upper's.
            const VariantMeans& held = meansOf(g);
            float* forward = work.forwardCells.data() + (at(g) * at(V) + at(v)) * n;
            if (held.start[at(v)] < 0) {
                std::fill_n(forward, at(pairs), kUnmeasuredDistance);
            } else {
                floatDistances(context.floatReferences, L, D, categories.first, categories.last,
                               held.means.data() + held.start[at(v)], context.endpointsOnly,
                               lowers.comparedFirst, pairs, forward);
            }
        }
        // Every upper of the group against the block's species below the group's last upper at
        // once: in the block's own group of uppers, the pairs of a species with those above it up
        // to there are measured and not read.
        int references[kUppersPerTask];
        float* out[kUppersPerTask];
        for (int g = 0; g < count; ++g) {
            references[g] = first + g;
            out[g] = work.backwardCells.data() + (at(g) * at(V) + at(v)) * n;
        }
        floatDistancesToReferences(context.floatReferences, L, D, turned, v, categories.first,
                                   categories.last, context.endpointsOnly, references, count,
                                   pairsBelow(lowers, first + count - 1), out);
    }
}

// Prices the pairs of species `upper` (upper g of the task's group) with the species of the lower
// block below it, from its float distances: the needed cells of all those pairs are measured in
// doubles, a variant's cells eight at a time, and each pair priced by pricePairs on its exact
// distances, kInvalidVariant standing in for every cell left out (none of them could have been
// chosen, and pricing skips it as a variant that cannot be built).
void priceUpper(TimingAnalysis& analysis, SearchContext& context, const VariantRow& variants,
                const std::vector<int>& mirrors, const BlockMeans& lowers, const VariantMeans& upperHeld,
                int upper, int g, SearchWork& work) {
    const int V = variants.size();
    const int first = lowers.comparedFirst;
    const int pairs = pairsBelow(lowers, upper);
    if (pairs <= 0) {
        return;
    }
    const std::size_t n = at(lowers.comparedCount);
    const float* forwardFloats = work.forwardCells.data() + at(g) * at(V) * n;
    const float* backwardFloats = work.backwardCells.data() + at(g) * at(V) * n;
    // Room for a whole block's pairs from the start: tables that grow as they are filled leave
    // freed blocks of every size behind in the heap, replicate after replicate.
    work.exact.reserve(n * 2 * at(V));
    work.exact.assign(at(pairs) * 2 * at(V), kInvalidVariant);
    work.pending.resize(2 * at(V));
    for (std::vector<ExactCell>& cells : work.pending) {
        cells.reserve(n);
        cells.clear();
    }
    std::vector<float> forwardCells(at(V));
    std::vector<float> backwardCells(at(V));
    std::vector<CostInterval> forwardCosts(at(V));
    std::vector<CostInterval> backwardCosts(at(V));
    std::vector<unsigned char> forward(at(V));
    std::vector<unsigned char> backward(at(V));
    const double P = analysis.stepPenalty;
    for (int i = 0; i < pairs; ++i) {
        const int lower = first + i;
        const VariantMeans& lowerHeld = lowers.species[at(i)];
        for (int v = 0; v < V; ++v) {
            forwardCells[at(v)] = forwardFloats[at(v) * n + at(i)];
            backwardCells[at(v)] = backwardFloats[at(v) * n + at(i)];
        }
        neededCells(context, variants, mirrors, P, forwardCells.data(), backwardCells.data(), lowerHeld,
                    upperHeld, lower, upper, forwardCosts.data(), backwardCosts.data(), forward.data(),
                    backward.data());
        double* exact = work.exact.data() + at(i) * 2 * at(V);
        // The cells of record [lower][upper] share their means, those of [upper][lower] their
        // reference: kept apart, each group reads what it shares once.
        for (int v = 0; v < V; ++v) {
            if (forward[at(v)] != 0) {
                work.pending[at(v)].push_back(
                    {lower, upperHeld.means.data() + upperHeld.start[at(v)], exact + v});
            }
            if (backward[at(v)] != 0) {
                work.pending[at(V + v)].push_back(
                    {upper, lowerHeld.means.data() + lowerHeld.start[at(v)], exact + V + v});
            }
        }
    }
    for (int v = 0; v < 2 * V; ++v) {
        const CategoryBounds& categories = context.variantCategories[at(v % V)];
        exactDistances(context.references, context.referenceSlices, categories.first, categories.last,
                       context.endpointsOnly, work.pending[at(v)].data(), work.pending[at(v)].size());
    }
    for (int i = 0; i < pairs; ++i) {
        double* exact = work.exact.data() + at(i) * 2 * at(V);
        pricePairs(analysis, variants, first + i, upper, exact, exact + V);
    }
}

// The filtered searches: the lower block's means are held while every species above the block's
// first is priced against it, groups of them on tasks of their own, their own means built there.
void runFilteredSearches(TimingAnalysis& analysis, SearchContext& context, const VariantRow& variants,
                         const std::vector<int>& mirrors, int blockSize, SearchRoom& room) {
    const int S = analysis.speciesCount;
    BlockMeans& lowers = room.lowers;
    TurnedMeans& turned = room.turned;
    for (int first = 0; first < S; first += blockSize) {
        loadBlockMeans(context, variants, first, std::min(blockSize, S - first), lowers);
        turnBlockMeans(context, variants, lowers, turned);
        const int uppers = S - first - 1;
        const int tasks = (uppers + kUppersPerTask - 1) / kUppersPerTask;
        runTasksOnWorkers(tasks, context.threadCount, [&](int task, int worker) {
            SearchWork& work = context.work[at(worker)];
            const int groupFirst = first + 1 + task * kUppersPerTask;
            const int count = std::min(kUppersPerTask, S - groupFirst);
            measureUppersInFloats(context, variants, lowers, turned, groupFirst, count, work);
            const int blockEnd = first + lowers.comparedCount;
            for (int g = 0; g < count; ++g) {
                const int upper = groupFirst + g;
                const VariantMeans& held =
                    upper < blockEnd ? lowers.species[at(upper - first)] : work.upperMeans[at(g)];
                priceUpper(analysis, context, variants, mirrors, lowers, held, upper, g, work);
            }
        });
    }
}

} // namespace

VariantRow variantRow(const TimingAnalysis& analysis) {
    VariantRow row;
    // Joins the slots of the three kinds into one index. With 4, 4 and 6 held variants kindStart
    // becomes {0, 4, 8, 14}, and a mirror at slot 1 of the onset kind is stored as 4 + 1 = 5.
    for (const ChangeKind kind : kSearchedKinds) {
        const int first = static_cast<int>(row.change.size());
        row.kindStart[kindIndex(kind)] = first;
        for (const int position : analysis.held(kind).positions) {
            row.change.push_back(changeAt(analysis, kind, position));
        }
        for (const int slot : mirrorSlots(analysis, kind)) {
            row.mirror.push_back(slot < 0 ? -1 : first + slot);
        }
    }
    row.kindStart[3] = static_cast<int>(row.change.size());
    return row;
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
        {},
        false,
        {},
        {},
        {},
        {}};
}

bool penaltyLetsFilter(double P) {
    return P >= 0 && P <= kLargestFilteredValue;
}

namespace {

void runSearchesInRoom(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                       bool endpointsOnly, int blockSize, int blocksForHeldMeans, bool filtersVariants,
                       SearchRoom& room) {
    SearchContext context = makeSearchContext(data, stages, endpointsOnly, analysis.threadCount);
    const VariantRow variants = variantRow(analysis);
    const int S = analysis.speciesCount;
    context.filtersVariants =
        filtersVariants && !analysis.keepsDistances && penaltyLetsFilter(analysis.stepPenalty);
    std::vector<int> mirrors;
    if (context.filtersVariants) {
        context.floatReferences = floatReferenceRows(context.references);
        context.referenceSlices = referenceSlices(context.references);
        // A variant's categories depend on its change alone, not on the species.
        for (const TimingChange& change : variants.change) {
            context.variantCategories.push_back(S > 0 ? setCategoryBounds(change, data.species[0], stages, 0)
                                                      : CategoryBounds{});
        }
        context.floatBound = floatDistanceBound(data.landmarkCount, stages.stageCount, data.dimensionCount);
        mirrors = mirroredBy(variants);
    }
    if (context.filtersVariants) {
        context.work = std::move(room.work);
        context.work.resize(at(workerCount(S, context.threadCount)));
        runFilteredSearches(analysis, context, variants, mirrors, blockSize, room);
        room.work = std::move(context.work);
        return;
    }
    context.work.resize(at(workerCount(std::min(S, blockSize), context.threadCount)));
    BlockCells lowers;
    BlockCells uppers;
    // In a large analysis on several threads the category means of two blocks are held (one copy
    // for all the threads, about 20 MB: small beside the pair tables of so many species). A
    // replicate's searches, on one thread beside other replicates, and smaller analyses, where
    // those 20 MB would be a tenth of the run's memory for a few per cent of its time, re-bin each
    // species for every block it is measured against instead. The lower block walks up; the upper
    // one walks up from it, then down to it, then up again, so that one of the two blocks a pair
    // of blocks needs is nearly always held from the pair before: each species is re-binned about
    // blocks / 2 times rather than once per block.
    const int blocks = (S + blockSize - 1) / blockSize;
    const bool holdsMeans = context.threadCount > 1 && blocks >= blocksForHeldMeans;
    std::array<BlockMeans, 2> means;

    auto meansOf = [&](int first, int count, int kept) {
        return holdsMeans ? &heldBlockMeans(context, variants, means, first, count, kept) : nullptr;
    };
    for (int lowerBlock = 0; lowerBlock < blocks; ++lowerBlock) {
        const int a = lowerBlock * blockSize;
        const int aCount = std::min(blockSize, S - a);
        for (int step = 0; step < blocks - lowerBlock; ++step) {
            const int upperBlock = lowerBlock % 2 == 0 ? lowerBlock + step : blocks - 1 - step;
            const int c = upperBlock * blockSize;
            const int cCount = std::min(blockSize, S - c);
            // The upper block against the lower block's references, and the other way round; a
            // block against itself holds both orders.
            const BlockMeans* upperMeans = meansOf(c, cCount, a);
            uppers = BlockCells{c, cCount, a, aCount, std::move(uppers.cells)};
            measureBlock(context, variants, upperMeans, uppers);
            if (c == a) {
                priceBlockPairs(analysis, context, variants, uppers, uppers);
                continue;
            }
            const BlockMeans* lowerMeans = meansOf(a, aCount, c);
            lowers = BlockCells{a, aCount, c, cCount, std::move(lowers.cells)};
            measureBlock(context, variants, lowerMeans, lowers);
            priceBlockPairs(analysis, context, variants, uppers, lowers);
        }
    }
}

} // namespace

void runTransformations(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                        bool endpointsOnly) {
    SearchRoom room;
    runTransformations(analysis, data, stages, endpointsOnly, room);
}

void runTransformations(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                        bool endpointsOnly, SearchRoom& room) {
    runSearchesInRoom(analysis, data, stages, endpointsOnly, kSpeciesPerBlock, kBlocksForHeldMeans, true,
                      room);
}

void runTransformations(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                        bool endpointsOnly, int blockSize, int blocksForHeldMeans, bool filtersVariants) {
    SearchRoom room;
    runSearchesInRoom(analysis, data, stages, endpointsOnly, blockSize, blocksForHeldMeans, filtersVariants,
                      room);
}

void repriceTransformations(TimingAnalysis& analysis) {
    // Without keepsDistances the distance tables are empty, and gatherDistances would read beyond
    // their end.
    if (!analysis.keepsDistances) {
        throw std::logic_error("repricing needs the distances the searches measured");
    }
    const VariantRow variants = variantRow(analysis);
    std::vector<double> forward(at(variants.size()));
    std::vector<double> backward(at(variants.size()));
    const int S = analysis.speciesCount;
    for (int j = 0; j < S; ++j) {
        for (int k = j + 1; k < S; ++k) {
            gatherDistances(analysis, variants, j, k, forward.data());
            gatherDistances(analysis, variants, k, j, backward.data());
            pricePairs(analysis, variants, j, k, forward.data(), backward.data());
        }
    }
}

void pricePairs(TimingAnalysis& analysis, const VariantRow& variants, int lower, int upper, double* forward,
                double* backward) {
    const double P = analysis.stepPenalty;
    for (int v = 0; v < variants.size(); ++v) {
        const TimingChange& change = variants.change[at(v)];
        forward[v] = variantCost(change, forward[v], P);
        backward[v] = variantCost(change, backward[v], P);
    }
    symmetriseVariantCosts(variants, forward, backward);
    PairComparison forwardPair;
    PairComparison backwardPair;
    const bool forwardFinite = keepBestVariants(analysis, variants, forward, forwardPair);
    const bool backwardFinite = keepBestVariants(analysis, variants, backward, backwardPair);
    keepPricedPair(analysis, lower, upper, forwardPair, forwardFinite);
    keepPricedPair(analysis, upper, lower, backwardPair, backwardFinite);
}

void symmetriseVariantCosts(const VariantRow& variants, double* forward, double* backward) {
    for (int p = 0; p < variants.size(); ++p) {
        const int q = variants.mirror[at(p)];
        if (q < 0) {
            continue;
        }
        // A change seen from one species is the opposite change seen from the other, so the two
        // costs are replaced by their mean: 3.0 and 4.0 both become 3.5.
        const double x = forward[p];
        const double y = backward[q];
        // The invalid marker must not enter a mean. For double changes the test is stricter: both
        // costs must be above 0, which also shuts out the negative marker.
        const bool averaged = variants.change[at(p)].kind == ChangeKind::DoubleStretch
                                  ? x > 0 && y > 0
                                  : x != kInvalidVariant && y != kInvalidVariant;
        if (averaged) {
            const double v = (x + y) * 0.5;
            forward[p] = v;
            backward[q] = v;
        }
    }
}

BestVariant pickBestVariant(const TimingAnalysis& analysis, ChangeKind kind, const double* costs) {
    const HeldVariants& held = analysis.held(kind);
    BestVariant best;
    // Positions that are not held cannot be built and are never taken.
    for (int slot = 0; slot < held.slotCount(); ++slot) {
        const double cost = costs[slot];
        // The strict comparison keeps the earliest list position on a tie. kInvalidVariant is
        // negative and would otherwise win; if no slot qualifies, the default BestVariant is
        // returned unchanged.
        if (cost < best.cost && cost != kInvalidVariant) {
            best = {held.positions[at(slot)], cost};
        }
    }
    return best;
}

} // namespace vorlan
