// The disparity table: how far apart the species' mean shapes lie at every aligned stage, as the
// variance of their distances to the stage's consensus or as the mean distance over all pairs.
#pragma once

#include "data/configuration.h"
#include "data/settings.h"

#include <ostream>
#include <vector>

namespace vorlan {

// A stage's disparity when it has none (too few species with a shape there).
inline constexpr double kNoDisparity = -9.0;

struct StageDisparity {
    double disparity = 0.0;        // kNoDisparity when the stage has no value
    int pairCount = 0;             // terms that went into the disparity
    double relativePosition = 0.0; // on the scale of the stages with a pair count above 1
};

// Per aligned stage, the mean of the species' shapes that are not missing; missing where no
// species has one. `speciesStages` holds K' configurations per species, species after species.
ConfigurationTable stageConsensus(const ConfigurationTable& speciesStages, int speciesCount,
                                  int alignedStageCount);

// The disparity of every aligned stage in the given mode, with the stages' relative positions. A
// disparity that is not a finite number (the squares of distances between shapes near 1e154 overflow)
// is a RunError naming the stage.
std::vector<StageDisparity> measureDisparity(const ConfigurationTable& speciesStages, int speciesCount,
                                             int alignedStageCount, int dimensionCount, DisparityMode mode);

// The header line and one line per aligned stage.
void writeDisparityTable(std::ostream& out, const std::vector<StageDisparity>& stages);

} // namespace vorlan
