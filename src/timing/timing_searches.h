// The searches for changes in developmental timing: every species' ontogeny stretched at its
// offset, at its onset or at both ends against every other species, costed with the step penalty.
#pragma once

#include "data/dataset.h"
#include "stages/stage_model.h"
#include "timing/category_division.h"
#include "timing/timing_analysis.h"
#include "timing/variant_distances.h"

namespace vorlan {

// One thread's work arrays: the compared species it is measuring and its categories.
struct SearchWork {
    ComparedSpecies compared;      // the compared species of the moment
    CategoryBounds categories;     // under the change being tried
    std::vector<double> distances; // of one variant to every reference
};

// What the three searches read, with the work arrays of each thread that measures.
struct SearchContext {
    const Dataset& data;
    const StageModel& stages;
    ReferenceRows references; // S x K stage means, computed once per run of the searches
    bool endpointsOnly = false;
    int threadCount = 1;          // compared species measured at once
    std::vector<SearchWork> work; // one per thread
};

SearchContext makeSearchContext(const Dataset& data, const StageModel& stages, bool endpointsOnly,
                                int threadCount);

// A search is two steps. Measuring re-bins every species under every change of the kind and stores
// the distance of the transformed ontogeny to every other species (the expensive part; it does not
// depend on the step penalty). The compared species are spread over the context's threads: each
// writes only its own column of the tables, so the result does not depend on the thread count. Pricing turns
// those distances into costs with the current step penalty, makes the costs of opposite changes symmetric
// between the two orders of a pair, and marks the cheapest variant of each pair.
void measureStretches(TimingAnalysis& analysis, SearchContext& context, ChangeKind kind);
void priceStretches(TimingAnalysis& analysis, ChangeKind kind);

// Each measures and prices its kind for every ordered pair.
void searchOffsetStretches(TimingAnalysis& analysis, SearchContext& context);
void searchOnsetStretches(TimingAnalysis& analysis, SearchContext& context);
void searchDoubleStretches(TimingAnalysis& analysis, SearchContext& context);

// The offset, onset and double searches in that order, measured on analysis.threadCount threads.
void runTransformations(TimingAnalysis& analysis, const Dataset& data, const StageModel& stages,
                        bool endpointsOnly);

// The three searches again on distances already measured, with the current step penalty: what a
// full rerun on the same data gives, tie for tie, since every cost comes from the same formula on
// the same distance.
void repriceTransformations(TimingAnalysis& analysis);

// For every pair j < k, the cost of a change in [j][k] and of the opposite change in [k][j] both
// become their mean. Double costs are averaged only when both are above 0; variants that cannot be
// built are never averaged.
void symmetriseVariantCosts(TimingAnalysis& analysis, ChangeKind kind);

// The first cheapest buildable variant of every ordered pair; a pair without one gets position 0
// with the cost kNoValidVariant.
void pickBestVariants(TimingAnalysis& analysis, ChangeKind kind);

} // namespace vorlan
