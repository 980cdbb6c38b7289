/*
 * Measures, for each aligned stage, how widely the species' shapes are spread, and prints the
 * result as a comma-separated table. measureDisparity chooses between spread around a consensus
 * shape and mean distance over pairs, rejects values that are not finite, then places the stages
 * on a relative scale. The pair count set while measuring steers what follows: it decides which
 * stages bound the scale and which columns the writer fills. A stage without a value carries
 * kNoDisparity from the measuring step through to the writer.
 */
#include "results/disparity_table.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "stages/configuration_distance.h"

#include <cmath>
#include <cstddef>

namespace vorlan {

namespace {

// Stages of one species lie next to each other, so with 5 aligned stages, stage 3 of species 2 is
// configuration 2 * 5 + 3 = 13.
ConstConfiguration speciesStage(const ConfigurationTable& speciesStages, int alignedStageCount, int species,
                                int k) {
    return speciesStages[species * alignedStageCount + k];
}

// The sample variance of the species' distances to the consensus: squares summed, divided by n - 1.
StageDisparity varianceAtStage(const ConfigurationTable& speciesStages, ConstConfiguration consensus,
                               int speciesCount, int alignedStageCount, int k, int dimensionCount) {
    StageDisparity stage;
    // A missing consensus means there is nothing to measure from; the pair count stays 0, which
    // also keeps the stage from bounding the scale.
    if (isMissing(consensus)) {
        stage.disparity = kNoDisparity;
        return stage;
    }
    double sum = 0.0;
    for (int s = 0; s < speciesCount; ++s) {
        const ConstConfiguration shape = speciesStage(speciesStages, alignedStageCount, s, k);
        if (isMissing(shape)) {
            continue;
        }
        const double distance = configurationDistance(shape, consensus, dimensionCount);
        sum += distance * distance;
        // In this mode the count is of species with a shape, not of pairs.
        ++stage.pairCount;
    }
    // Distances 1, 2 and 3 give 14 / 2 = 7. A single shape would divide by zero, so it gets
    // kNoDisparity while its count stays 1.
    stage.disparity = stage.pairCount > 1 ? sum / (stage.pairCount - 1) : kNoDisparity;
    return stage;
}

// The mean distance over every unordered pair of species that both have a shape at the stage.
StageDisparity pairsAtStage(const ConfigurationTable& speciesStages, int speciesCount, int alignedStageCount,
                            int k, int dimensionCount) {
    StageDisparity stage;
    double sum = 0.0;
    for (int s = 0; s < speciesCount; ++s) {
        const ConstConfiguration first = speciesStage(speciesStages, alignedStageCount, s, k);
        if (isMissing(first)) {
            continue;
        }
        // Starting at s + 1 takes each pair once and never a species with itself: 4 species with
        // shapes give 6 terms.
        for (int t = s + 1; t < speciesCount; ++t) {
            const ConstConfiguration second = speciesStage(speciesStages, alignedStageCount, t, k);
            if (isMissing(second)) {
                continue;
            }
            sum += configurationDistance(first, second, dimensionCount);
            ++stage.pairCount;
        }
    }
    // One pair is enough for a mean, so unlike the variance a count of 1 comes with a value here.
    stage.disparity = stage.pairCount > 0 ? sum / stage.pairCount : kNoDisparity;
    return stage;
}

// The scale runs from the first to the last stage with more than one term; the last is searched
// down to stage 1 only, so a scale that starts at stage 0 and finds nothing above it has length 0.
// Every stage on a scale of length 0 sits at position 0, and without a scale no position is set
// (no line shows one then).
void setRelativePositions(std::vector<StageDisparity>& stages) {
    const int count = static_cast<int>(stages.size());
    // Any negative start works as "not found yet", because the loop condition tests the sign.
    int first = -9;
    for (int k = 0; k < count && first < 0; ++k) {
        if (stages[static_cast<std::size_t>(k)].pairCount > 1) {
            first = k;
        }
    }
    int last = 0;
    for (int k = count - 1; k >= 1; --k) {
        if (stages[static_cast<std::size_t>(k)].pairCount > 1) {
            last = k;
            break;
        }
    }
    if (first < 0) {
        return;
    }
    // Pair counts 1, 3, 1, 6, 0 give first 1 and last 3, so stage 2 gets position 0.5 despite its
    // own count of 1. Stages outside the scale keep the default 0.
    for (int h = first; h <= last; ++h) {
        stages[static_cast<std::size_t>(h)].relativePosition =
            last == first ? 0.0 : static_cast<double>(h - first) / static_cast<double>(last - first);
    }
}

void requireFiniteDisparity(const std::vector<StageDisparity>& stages) {
    for (std::size_t k = 0; k < stages.size(); ++k) {
        // kNoDisparity is itself finite, so stages without a value pass this check.
        if (!std::isfinite(stages[k].disparity)) {
            throw RunError(
                formatText("\nError! The disparity at aligned stage %i is not a finite number: the "
                           "coordinates are too large for the distances between shapes",
                           static_cast<int>(k)));
        }
    }
}

} // namespace

ConfigurationTable stageConsensus(const ConfigurationTable& speciesStages, int speciesCount,
                                  int alignedStageCount) {
    ConfigurationTable consensus(alignedStageCount, speciesStages.landmarkCount());
    for (int k = 0; k < alignedStageCount; ++k) {
        int count = 0;
        for (int s = 0; s < speciesCount; ++s) {
            const ConstConfiguration shape = speciesStage(speciesStages, alignedStageCount, s, k);
            // Missing shapes stay out of both the sum and the count, so with 4 species and one
            // missing the sum is divided by 3.
            if (!isMissing(shape)) {
                addConfiguration(shape, consensus[k]);
                ++count;
            }
        }
        // The count can be 0 here; varianceAtStage relies on such a stage then reading as missing.
        divideIntoMean(consensus[k], count);
    }
    return consensus;
}

std::vector<StageDisparity> measureDisparity(const ConfigurationTable& speciesStages, int speciesCount,
                                             int alignedStageCount, int dimensionCount, DisparityMode mode) {
    std::vector<StageDisparity> stages;
    if (mode == DisparityMode::Variance) {
        const ConfigurationTable consensus = stageConsensus(speciesStages, speciesCount, alignedStageCount);
        for (int k = 0; k < alignedStageCount; ++k) {
            stages.push_back(varianceAtStage(speciesStages, consensus[k], speciesCount, alignedStageCount, k,
                                             dimensionCount));
        }
    } else {
        for (int k = 0; k < alignedStageCount; ++k) {
            stages.push_back(pairsAtStage(speciesStages, speciesCount, alignedStageCount, k, dimensionCount));
        }
    }
    // Runs before the result is returned, so a caller never receives an infinite or NaN disparity.
    // The positions set next depend on the pair counts alone.
    requireFiniteDisparity(stages);
    setRelativePositions(stages);
    return stages;
}

void writeDisparityTable(std::ostream& out, const std::vector<StageDisparity>& stages) {
    printText(out, "Aligned_stg,Disparity,Pairs,Relative\n");
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const StageDisparity& stage = stages[i];
        const int k = static_cast<int>(i);
        // Exact comparison works because the marker is assigned, never computed, and real
        // disparities are not negative.
        if (stage.disparity == kNoDisparity) {
            // The count is still printed and can be 1 in variance mode, where a lone shape has no
            // variance.
            printText(out, "%i, --------,%i, -----\n", k, stage.pairCount);
        } else if (stage.pairCount == 1) {
            printText(out, "%i, %f,%i, -----\n", k, stage.disparity, stage.pairCount);
        } else {
            printText(out, "%i, %f,%i, %f\n", k, stage.disparity, stage.pairCount, stage.relativePosition);
        }
    }
}

} // namespace vorlan
