#include "stages/sampling_summary.h"

#include "stages/stage_division.h"

#include <cstddef>

namespace vorlan {

std::vector<int> SpeciesSampling::interpolatedOnlyStages() const {
    std::vector<int> stages;
    for (std::size_t k = 0; k < realPerStage.size(); ++k) {
        if (realPerStage[k] == 0) {
            stages.push_back(static_cast<int>(k));
        }
    }
    return stages;
}

std::vector<SpeciesSampling> summariseSampling(const Dataset& asRead, const StageModel& model) {
    std::vector<SpeciesSampling> summary;
    const int lastStage = model.stageCount - 1;
    for (int s = 0; s < asRead.speciesCount(); ++s) {
        const Species& species = asRead.species[static_cast<std::size_t>(s)];
        SpeciesSampling sampling;
        sampling.name = species.name;
        sampling.specimenCount = species.specimenCount();
        sampling.youngest = species.minAge;
        sampling.oldest = species.maxAge;
        sampling.realPerStage.assign(static_cast<std::size_t>(model.stageCount), 0);
        for (const int index : species.specimenIndex) {
            const double age = asRead.specimens[static_cast<std::size_t>(index)].age;
            const int stage = index == species.maxAgeSpecimen ? lastStage : stageOfAge(model, s, age);
            if (stage >= 0) {
                ++sampling.realPerStage[static_cast<std::size_t>(stage)];
            }
        }
        summary.push_back(std::move(sampling));
    }
    return summary;
}

} // namespace vorlan
