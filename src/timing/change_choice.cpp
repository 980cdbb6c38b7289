/*
 * Picks for each ordered pair of species the cheapest way to compare them and stores its cost and
 * its change. With pair records, keepPricedPair only files the priced variants and chooseChanges
 * makes the choices later; without them, keepPricedPair chooses at once and the record is dropped.
 * Both ways go through choosePairChange, so the tie order is the same.
 */
#include "timing/change_choice.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vorlan {

namespace {

// The reserved Shift kind takes part in the choice with this fixed cost.
constexpr double kShiftCost = 1e9;
// Single kinds above this cost never qualify.
constexpr double kSingleKindLimit = 10000000.0;

struct Candidates {
    double asIs;
    double offset;
    double onset;
    double twoEnds;
};

struct Choice {
    ChangeKind kind = ChangeKind::AsIs;
    double cost = 0.0;
};

void choose(Choice& choice, ChangeKind kind, double cost) {
    choice = {kind, cost};
}

// The tests run in tie order and a later success overwrites an earlier one: as is 5, offset 5,
// onset 5 and double 7 end as an onset stretch. A NaN among the costs fails every test, so the
// pair stays as is.
Choice chooseForPair(const Candidates& c) {
    Choice pair;
    const double o = c.asIs;
    const double f = c.offset;
    const double n = c.onset;
    const double d = c.twoEnds;
    // As is comes first in the tie order, and is also what a pair keeps when no kind qualifies.
    choose(pair, ChangeKind::AsIs, o);
    if (f <= o && f <= n && f <= d && f <= kShiftCost && f <= kSingleKindLimit) {
        choose(pair, ChangeKind::OffsetStretch, f);
    }
    if (n <= o && n <= f && n <= d && n <= kShiftCost && n <= kSingleKindLimit) {
        choose(pair, ChangeKind::OnsetStretch, n);
    }
    if (d <= o && d <= f && d <= n && d <= kShiftCost) {
        choose(pair, ChangeKind::DoubleStretch, d);
    }
    return pair;
}

// The list position of the cheapest variant of the pair's chosen kind.
int chosenPosition(const PairComparison& pair) {
    switch (pair.chosenKind) {
    case ChangeKind::OffsetStretch:
        return pair.bestOffsetStretch;
    case ChangeKind::OnsetStretch:
        return pair.bestOnsetStretch;
    case ChangeKind::DoubleStretch:
        return pair.bestDoubleStretch;
    default:
        // Only a filler: changeOfPair reads no list for a pair taken as is.
        return 0;
    }
}

} // namespace

double bestVariantCost(const TimingAnalysis& analysis, ChangeKind kind, int reference, int compared) {
    return bestVariantCost(analysis, kind, analysis.pair(reference, compared));
}

double bestVariantCost(const TimingAnalysis& analysis, ChangeKind kind, const PairComparison& pair) {
    // With no variants held for the kind, the record's cost is not consulted.
    if (analysis.held(kind).positions.empty()) {
        return kNoValidVariant;
    }
    switch (kind) {
    case ChangeKind::OffsetStretch:
        return pair.bestOffsetStretchCost;
    case ChangeKind::OnsetStretch:
        return pair.bestOnsetStretchCost;
    default:
        return pair.bestDoubleStretchCost;
    }
}

void choosePairChange(TimingAnalysis& analysis, int reference, int compared, PairComparison& pair) {
    const Candidates candidates{pair.asIsDistance, bestVariantCost(analysis, ChangeKind::OffsetStretch, pair),
                                bestVariantCost(analysis, ChangeKind::OnsetStretch, pair),
                                bestVariantCost(analysis, ChangeKind::DoubleStretch, pair)};
    const Choice choice = chooseForPair(candidates);
    // Set before chosenPosition reads it below.
    pair.chosenKind = choice.kind;
    analysis.chosenCost(reference, compared) = choice.cost;
    // The position is narrowed to 16 bits, so lists must stay within 65536 entries.
    analysis.chosenChange(reference, compared) = {static_cast<std::uint16_t>(chosenPosition(pair)),
                                                  choice.kind};
}

void chooseChanges(TimingAnalysis& analysis) {
    if (!analysis.keepsPairRecords) {
        return; // chosen as each pair was priced
    }
    const int S = analysis.speciesCount;
    for (int i = 0; i < S; ++i) {
        for (int j = 0; j < S; ++j) {
            if (i != j) {
                choosePairChange(analysis, i, j, analysis.pair(i, j));
            }
        }
    }
}

void keepPricedPair(TimingAnalysis& analysis, int reference, int compared, const PairComparison& priced,
                    bool finite) {
    const std::size_t index =
        static_cast<std::size_t>(reference) * static_cast<std::size_t>(analysis.speciesCount) +
        static_cast<std::size_t>(compared);
    if (analysis.keepsPairRecords) {
        // Copied field by field, so that the record's own asIsDistance is not overwritten by the
        // one in `priced`.
        PairComparison& pair = analysis.pair(reference, compared);
        pair.bestOffsetStretch = priced.bestOffsetStretch;
        pair.bestOffsetStretchCost = priced.bestOffsetStretchCost;
        pair.bestOnsetStretch = priced.bestOnsetStretch;
        pair.bestOnsetStretchCost = priced.bestOnsetStretchCost;
        pair.bestDoubleStretch = priced.bestDoubleStretch;
        pair.bestDoubleStretchCost = priced.bestDoubleStretchCost;
        analysis.finiteCosts[index] = finite ? 1 : 0;
        return;
    }
    PairComparison pair = priced;
    // Without records, chosenCost holds the as-is distance until this point. choosePairChange then
    // overwrites it, so each pair may pass here only once; a second call would take the chosen
    // cost for the as-is distance.
    pair.asIsDistance = analysis.chosenCost(reference, compared);
    // The as-is distance did not come with `priced`, so its finiteness is checked here as well.
    analysis.finiteCosts[index] = finite && std::isfinite(pair.asIsDistance) ? 1 : 0;
    choosePairChange(analysis, reference, compared, pair);
}

} // namespace vorlan
