// The choice of one comparison per ordered pair of species: as is, or the cheapest variant of the
// offset, onset or double stretch, whichever costs least.
#pragma once

#include "timing/timing_analysis.h"

namespace vorlan {

// The cost of the cheapest variant of a kind for record [reference][compared].
double bestVariantCost(const TimingAnalysis& analysis, ChangeKind kind, int reference, int compared);

// Sets chosenKind and chosenCost of every off-diagonal record. The smallest cost wins; among
// equal costs the later kind (double over onset over offset over as is). When no kind qualifies
// the pair is taken as is.
void chooseChanges(TimingAnalysis& analysis);

} // namespace vorlan
