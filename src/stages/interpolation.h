// The interpolation of every species' ontogeny over 200 fine stages: the empty fine stages are
// estimated from their neighbours and become pseudo-specimens of the species.
#pragma once

#include "data/dataset.h"
#include "stages/fine_stages.h"
#include "stages/stage_model.h"

namespace vorlan {

// Divides every species into the fine stages and fills them: the model is left with the fine
// division, the tables with the sampled means and the estimates of both passes.
FineStageTables estimateFineStages(Dataset& data, StageModel& model, bool keepSpecimens);
// The same into `tables`, which keep their room from an earlier call and are wholly rewritten.
void estimateFineStages(Dataset& data, StageModel& model, bool keepSpecimens, FineStageTables& tables);

// The whole interpolation over the records in use (configurationCount): keep mode adds a
// pseudo-specimen for every empty fine stage, replace mode rebuilds every species from 200.
// configurationCount itself is left as it was (see updateConfigurationCount).
void interpolateOntogenies(Dataset& data, StageModel& model, bool keepSpecimens);
// The same with the fine stages worked out in `tables` (see estimateFineStages).
void interpolateOntogenies(Dataset& data, StageModel& model, bool keepSpecimens, FineStageTables& tables);

// After the interpolation: the number of records in use, the sum of the species' specimen
// counts in keep mode and 200 per species in replace mode.
void updateConfigurationCount(Dataset& data, bool keepSpecimens);

} // namespace vorlan
