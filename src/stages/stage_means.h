// The stage mean shapes: for every species and stage the landmark-by-landmark mean of the
// configurations assigned to it, real and interpolated alike; the species' ontogeny.
#pragma once

#include "data/dataset.h"
#include "stages/stage_model.h"

namespace vorlan {

// Fills model.means (species * K + k) from the specimens' `stage` fields under the model's
// current division. A stage without configurations gets the missing-configuration marker.
void computeStageMeans(StageModel& model, const Dataset& data);

// Copy the means into model.savedMeans and back; z only for three-dimensional data.
void saveStageMeans(StageModel& model, int dimensionCount);
void restoreStageMeans(StageModel& model, int dimensionCount);

} // namespace vorlan
