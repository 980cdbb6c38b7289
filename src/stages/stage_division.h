// The division of every species' age range into K stages of equal width, and the assignment
// of every specimen to the stage its age falls in. Used with 200 fine stages by the
// interpolation and with the 8 analysis stages afterwards.
#pragma once

#include "data/dataset.h"
#include "stages/stage_model.h"

#include <optional>

namespace vorlan {

// Sets the model to K stages for the species of the data and fills every species' K+1 bounds:
// the width (maxAge - minAge) / K first, then minAge + k * width, the last bound being maxAge.
void computeStageBounds(StageModel& model, const Dataset& data, int stageCount);

// The stage holding an age for one species: the first stage is closed at both ends, every later
// stage open below and closed above, so an age on an inner bound belongs to the younger stage.
// -1 when the age lies outside the species' bounds.
int stageOfAge(const StageModel& model, int species, double age);

// Sets `stage` of every specimen record (-1 for records no species lists) and marks the stages
// observed. The oldest specimen of a species always goes to the last stage. Returns true when
// every species has at least one specimen in every stage.
bool assignStages(StageModel& model, Dataset& data);

struct EmptyStage {
    int species = -1;
    int stage = -1;
};

// The first stage without specimens, species by species and stage by stage.
std::optional<EmptyStage> findEmptyStage(const StageModel& model);

} // namespace vorlan
