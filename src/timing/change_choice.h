// The choice of one comparison per ordered pair of species: as is, or the cheapest variant of the
// offset, onset or double stretch, whichever costs least.
#pragma once

#include "timing/timing_analysis.h"

namespace vorlan {

// The cost of the cheapest variant of a kind for record [reference][compared], or of a record.
double bestVariantCost(const TimingAnalysis& analysis, ChangeKind kind, int reference, int compared);
double bestVariantCost(const TimingAnalysis& analysis, ChangeKind kind, const PairComparison& pair);

// The choice for one ordered pair from its record (as-is distance and cheapest variants): sets the
// chosen cost and change of the pair and the record's chosenKind.
void choosePairChange(TimingAnalysis& analysis, int reference, int compared, PairComparison& pair);

// Sets chosenKind and chosenCost of every off-diagonal record. The smallest cost wins; among
// equal costs the later kind (double over onset over offset over as is). When no kind qualifies
// the pair is taken as is. Without records, the pairs were chosen as they were priced.
void chooseChanges(TimingAnalysis& analysis);

// Keeps what the pricing found for record [reference][compared] (its cheapest variants, and
// whether every cost was finite): in the record, or without records the choice made from it.
void keepPricedPair(TimingAnalysis& analysis, int reference, int compared, const PairComparison& priced,
                    bool finite);

} // namespace vorlan
