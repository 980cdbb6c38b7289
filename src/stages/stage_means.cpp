/*
 * Averages the shapes assigned to each stage into model.means and can keep a copy to put back
 * later. Stages must have been assigned under the model's current stage count before the means are
 * computed. Restoring overwrites the means, so it needs an earlier save.
 */
#include "stages/stage_means.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vorlan {

namespace {

void copyTable(const ConfigurationTable& from, ConfigurationTable& to, int dimensionCount) {
    if (to.size() != from.size() || to.landmarkCount() != from.landmarkCount()) {
        to.resize(from.size(), from.landmarkCount());
    }
    for (int i = 0; i < from.size(); ++i) {
        copyConfiguration(from[i], to[i], dimensionCount);
    }
}

} // namespace

void computeStageMeans(StageModel& model, const Dataset& data) {
    const int stageCount = model.stageCount;
    // The sums below build on what the table holds after this call, so it has to start at zero.
    model.means.resize(data.speciesCount() * stageCount, data.landmarkCount);
    std::vector<int> counts(static_cast<std::size_t>(stageCount));
    for (int s = 0; s < data.speciesCount(); ++s) {
        std::fill(counts.begin(), counts.end(), 0);
        // One walk over the list adds every specimen to its own stage, in list order.
        for (const int specimen : data.species[static_cast<std::size_t>(s)].specimenIndex) {
            const int k = data.specimens[static_cast<std::size_t>(specimen)].stage;
            // Skips specimens without a stage (-1) and keeps the index into counts within range.
            if (k < 0 || k >= stageCount) {
                continue;
            }
            // A view into model.means: the sum gathers in the table itself and is divided in place
            // once the list is done.
            const Configuration mean = model.mean(s, k);
            addConfiguration(data.shapes[specimen], mean);
            ++counts[static_cast<std::size_t>(k)];
        }
        for (int k = 0; k < stageCount; ++k) {
            divideIntoMean(model.mean(s, k), counts[static_cast<std::size_t>(k)]);
        }
    }
}

void saveStageMeans(StageModel& model, int dimensionCount) {
    copyTable(model.means, model.savedMeans, dimensionCount);
}

void restoreStageMeans(StageModel& model, int dimensionCount) {
    copyTable(model.savedMeans, model.means, dimensionCount);
}

} // namespace vorlan
