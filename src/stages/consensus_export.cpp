/*
 * Prints one species' stage means and their age and class tables; the writers each build the
 * identifier from the species name and k, so its format must change in all three together.
 */
#include "stages/consensus_export.h"

#include "core/text_format.h"
#include "data/tps_writer.h"

#include <cstddef>

namespace vorlan {

double consensusStageAge(const Species& species, int k) {
    const double width = (species.maxAge - species.minAge) * 0.125;
    return species.minAge + width * 0.5 + k * width;
}

void writeConsensusAges(std::ostream& out, const Species& species) {
    for (int k = 0; k < kAnalysisStageCount; ++k) {
        printText(out, "%s_Stg_%i,%f\n", species.name.c_str(), k, consensusStageAge(species, k));
    }
}

void writeConsensusClasses(std::ostream& out, const Species& species) {
    for (int k = 0; k < kAnalysisStageCount; ++k) {
        printText(out, "%s_Stg_%i,%s\n", species.name.c_str(), k, species.name.c_str());
    }
}

void writeConsensusShapes(std::ostream& out, const Dataset& data, const StageModel& model, int s) {
    const Species& species = data.species[static_cast<std::size_t>(s)];
    for (int k = 0; k < kAnalysisStageCount; ++k) {
        writeTpsLandmarks(out, model.mean(s, k), data.dimensionCount);
        printText(out, "ID=%s_Stg_%i\n", species.name.c_str(), k);
    }
}

} // namespace vorlan
