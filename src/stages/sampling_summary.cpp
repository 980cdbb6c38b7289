/*
 * Counts the real specimens of each species per stage and words the gaps as warnings.
 * summariseSampling places specimens by the same rule as assignStages, but writes to its own
 * summary and leaves the dataset and the model unchanged. The model's bounds must already be
 * computed for the same species in the same order. samplingWarnings works from the summary alone.
 */
#include "stages/sampling_summary.h"

#include "core/text_format.h"
#include "stages/stage_division.h"

#include <cstddef>

namespace vorlan {

// The position in realPerStage is the stage number, counted from 0, so counts of 3, 0, 2, 1, 0, 1,
// 1, 1 give stages 1 and 4.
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
        // True until a specimen that is neither youngest nor oldest turns up; a species with an
        // empty list keeps it.
        sampling.neverResampled = true;
        for (const int index : species.specimenIndex) {
            if (index != species.minAgeSpecimen && index != species.maxAgeSpecimen) {
                sampling.neverResampled = false;
            }
            const double age = asRead.specimens[static_cast<std::size_t>(index)].age;
            const int stage = index == species.maxAgeSpecimen ? lastStage : stageOfAge(model, s, age);
            // An age outside the bounds gives -1 and is left uncounted, so the stage counts can
            // add up to less than specimenCount.
            if (stage >= 0) {
                ++sampling.realPerStage[static_cast<std::size_t>(stage)];
            }
        }
        summary.push_back(std::move(sampling));
    }
    return summary;
}

namespace {

std::string stageList(const std::vector<int>& stages) {
    std::string list;
    for (const int stage : stages) {
        list += formatText("%s%i", list.empty() ? "" : " ", stage);
    }
    return list;
}

} // namespace

std::vector<std::string> samplingWarnings(const std::vector<SpeciesSampling>& summary) {
    std::vector<std::string> warnings;
    for (const SpeciesSampling& species : summary) {
        const char* name = species.name.c_str();
        if (species.sharesOneAge()) {
            warnings.push_back(
                formatText("%s: every specimen has the age %g, so its ontogeny cannot be divided into stages",
                           name, species.youngest));
            // With zero-width stages the counts per stage mean nothing, so this species gets no
            // further warning.
            continue;
        }
        // This can come together with the next warning: 5 specimens fill at most 5 of the 8
        // stages, so at least 3 are listed as empty.
        if (species.specimenCount < kFewestSoundSpecimens) {
            warnings.push_back(formatText("%s: %i specimens, fewer than the %i stages", name,
                                          species.specimenCount, kAnalysisStageCount));
        }
        const std::vector<int> interpolated = species.interpolatedOnlyStages();
        if (!interpolated.empty()) {
            warnings.push_back(formatText("%s: no real specimen in stage%s %s, filled by interpolation only",
                                          name, interpolated.size() > 1 ? "s" : "",
                                          stageList(interpolated).c_str()));
        }
    }
    return warnings;
}

} // namespace vorlan
