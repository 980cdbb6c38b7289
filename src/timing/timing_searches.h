// The searches for changes in developmental timing: every species' ontogeny stretched at its
// offset, at its onset or at both ends against every other species, costed with the step penalty.
#pragma once

#include "data/dataset.h"
#include "stages/stage_model.h"
#include "timing/category_division.h"
#include "timing/timing_analysis.h"
#include "timing/variant_distances.h"
#include "timing/variant_filter.h"

#include <vector>

namespace vorlan {

// One compared species' category means under every variant of the searches: variant v's used
// categories first[v] .. last[v] one after another from means[start[v]], or start[v] = -1 when the
// variant cannot be built.
struct VariantMeans {
    std::vector<long> start;
    std::vector<int> first;
    std::vector<int> last;
    std::vector<double> means;
    // How far the rounding of the means to floats reaches, when the searches filter variants.
    RoundingReach reach;
};

// One thread's work arrays: the compared species it is measuring and its categories.
struct SearchWork {
    ComparedSpecies compared;      // the compared species of the moment
    CategoryBounds categories;     // under the change being tried
    std::vector<double> distances; // of one variant to the references of a block
    std::vector<double> forward;   // the variant distances of one pair, as pricePairs takes them
    std::vector<double> backward;
    // The filter's: the means of a group of upper species, their float distances in both orders
    // to the species of the lower block (per upper species, variant and lower species), the exact
    // distances of one upper species' pairs and, per variant and order, the cells to measure
    // exactly.
    std::vector<VariantMeans> upperMeans;
    std::vector<float> forwardCells;
    std::vector<float> backwardCells;
    std::vector<double> exact;
    std::vector<std::vector<ExactCell>> pending;
};

// What the searches read, with the work arrays of each thread that measures.
struct SearchContext {
    const Dataset& data;
    const StageModel& stages;
    ReferenceRows references; // S x K stage means, computed once per run of the searches
    bool endpointsOnly = false;
    int threadCount = 1;          // compared species measured at once
    std::vector<SearchWork> work; // one per thread
    // Whether only the variants that may be the cheapest of their kind are measured in doubles,
    // after a first pass in floats over these rows.
    bool filtersVariants = false;
    FloatReferenceRows floatReferences;
    std::vector<double> referenceSlices;
    std::vector<CategoryBounds> variantCategories; // per variant of the row
    FloatDistanceBound floatBound;
};

// The category means of one block of compared species, computed once and read by every block of
// references the species are measured against.
struct BlockMeans {
    int comparedFirst = -1; // -1 while nothing is held
    int comparedCount = 0;
    std::vector<VariantMeans> species; // per species of the block; their room is kept
};

// The work tables of the filtered searches, kept from one run of the searches to the next on the
// same thread (a resampling replicate after another): written again, their pages are not taken
// and zeroed anew by the system each time. What a run leaves in them never changes the next one.
struct SearchRoom {
    std::vector<SearchWork> work; // one per thread
    BlockMeans lowers;
    TurnedMeans turned;
};

SearchContext makeSearchContext(const Dataset& data, const StageModel& stages, bool endpointsOnly,
                                int threadCount);

// Every held variant of the three kinds in one row: the offset slots, then the onset slots, then
// the double slots, each kind in slot order.
struct VariantRow {
    std::vector<TimingChange> change;
    std::vector<int> mirror;         // the variant of the opposite change of the same kind, or -1
    int kindStart[4] = {0, 0, 0, 0}; // first variant of offset, onset, double; then the total

    int size() const { return kindStart[3]; }
};

VariantRow variantRow(const TimingAnalysis& analysis);

// The searches. Measuring re-bins a species under every variant and takes the distance of the
// transformed ontogeny to other species (the expensive part, independent of the step penalty);
// pricing turns the distances of a pair in both orders into costs with the current step penalty,
// makes the costs of opposite changes symmetric between the two orders, and keeps the cheapest
// variant of each kind. The species are measured block against block, so that only one block of
// pairs is ever held: each block is priced as soon as it is measured. The species of a block are
// measured on the analysis's threads and every pair is priced on its own, so the result does not
// depend on the number of threads or on the size of the blocks. With keepsDistances every
// distance is also kept for repriceTransformations.
void runTransformations(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                        bool endpointsOnly);
// The same in the work tables of `room`, which keep their room for the next call.
void runTransformations(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                        bool endpointsOnly, SearchRoom& room);
// From this many blocks of species on (1408 species and more), a search on several threads holds
// the category means of two blocks at a time instead of re-binning each species for every block.
inline constexpr int kBlocksForHeldMeans = 12;

// The same with species blocks of at most `blockSize` species, holding the means from
// `blocksForHeldMeans` blocks on. Where only the cheapest variants are kept (no keepsDistances)
// and the step penalty is a finite number from 0 to kLargestFilteredValue, `filtersVariants`
// measures every distance in floats first and only the variants that may be the cheapest of their
// kind in doubles (the means of the lower block of a pair then held at every size, and no block of
// distances): the records are the same to the bit either way.
void runTransformations(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                        bool endpointsOnly, int blockSize, int blocksForHeldMeans = kBlocksForHeldMeans,
                        bool filtersVariants = true);

// The searches again on distances already measured, with the current step penalty: what a full
// rerun on the same data gives, tie for tie, since every cost comes from the same formula on the
// same distance.
void repriceTransformations(TimingAnalysis& analysis);

// Prices one unordered pair: `forward` holds the distances of record [lower][upper] and
// `backward` those of [upper][lower] (lower < upper), one per variant of the row. Sets the best
// variants of both records and whether their costs are finite; the arrays are overwritten with
// the costs.
void pricePairs(TimingAnalysis& analysis, const VariantRow& variants, int lower, int upper, double* forward,
                double* backward);

// For the costs of one pair in both orders (a cost per variant of the row): the cost of a change
// in [j][k] and of the opposite change in [k][j] both become their mean. Double costs are averaged
// only when both are above 0; variants that cannot be built are never averaged.
void symmetriseVariantCosts(const VariantRow& variants, double* forward, double* backward);

// The first cheapest buildable variant among the costs of one pair under one kind (a cost per
// held slot): its list position and cost, or position 0 and kNoValidVariant when none can be built.
struct BestVariant {
    int position = 0;
    double cost = kNoValidVariant;
};
BestVariant pickBestVariant(const TimingAnalysis& analysis, ChangeKind kind, const double* costs);

} // namespace vorlan
