/*
 * Cuts each species' age range into equal stages, sorts the specimens into them and looks for
 * stages left empty. computeStageBounds has to run first, as it sets the counts and bounds that
 * the other functions read. assignStages then rebuilds the observed flags, which findEmptyStage
 * scans.
 */
#include "stages/stage_division.h"

#include <cstddef>

namespace vorlan {

namespace {

// The flags lie species by species, K to a species: with K = 8, stage 3 of species 2 is flag 19.
// The bounds need K + 1 places and so have an index of their own.
std::size_t observedIndex(const StageModel& model, int species, int k) {
    return static_cast<std::size_t>(species) * static_cast<std::size_t>(model.stageCount) +
           static_cast<std::size_t>(k);
}

void markObserved(StageModel& model, int species, int k) {
    model.observed[observedIndex(model, species, k)] = 1;
}

} // namespace

void computeStageBounds(StageModel& model, const Dataset& data, int stageCount) {
    model.stageCount = stageCount;
    model.speciesCount = data.speciesCount();
    model.bounds.assign(
        static_cast<std::size_t>(model.speciesCount) * static_cast<std::size_t>(stageCount + 1), 0.0);
    for (int s = 0; s < model.speciesCount; ++s) {
        const Species& species = data.species[static_cast<std::size_t>(s)];
        const double width = (species.maxAge - species.minAge) / stageCount;
        for (int k = 0; k <= stageCount; ++k) {
            model.bound(s, k) = species.minAge + k * width;
        }
        // Rounding in minAge + K * width could end just below maxAge and leave the oldest age
        // outside the bounds.
        model.bound(s, stageCount) = species.maxAge;
    }
}

int stageOfAge(const StageModel& model, int species, double age) {
    // With bounds 10, 11, 12, ages 10 and 11 both give stage 0 and 11.5 gives stage 1.
    if (model.bound(species, 0) <= age && age <= model.bound(species, 1)) {
        return 0;
    }
    for (int k = 1; k < model.stageCount; ++k) {
        if (model.bound(species, k) < age && age <= model.bound(species, k + 1)) {
            return k;
        }
    }
    return -1;
}

bool assignStages(StageModel& model, Dataset& data) {
    const int lastStage = model.stageCount - 1;
    model.observed.assign(
        static_cast<std::size_t>(model.speciesCount) * static_cast<std::size_t>(model.stageCount), 0);
    for (Specimen& specimen : data.specimens) {
        specimen.stage = -1;
    }
    for (int s = 0; s < model.speciesCount; ++s) {
        const Species& species = data.species[static_cast<std::size_t>(s)];
        for (const int index : species.specimenIndex) {
            Specimen& specimen = data.specimens[static_cast<std::size_t>(index)];
            // The oldest is recognised by its index, not its age. In a species of one age it alone
            // reaches the last stage, while the others fall into stage 0.
            specimen.stage = index == species.maxAgeSpecimen ? lastStage : stageOfAge(model, s, specimen.age);
            if (specimen.stage >= 0) {
                markObserved(model, s, specimen.stage);
            }
        }
    }
    return !findEmptyStage(model).has_value();
}

std::optional<EmptyStage> findEmptyStage(const StageModel& model) {
    for (int s = 0; s < model.speciesCount; ++s) {
        for (int k = 0; k < model.stageCount; ++k) {
            if (model.observed[observedIndex(model, s, k)] == 0) {
                return EmptyStage{s, k};
            }
        }
    }
    return std::nullopt;
}

} // namespace vorlan
