#include "stages/interpolation.h"

#include "core/huge_pages.h"
#include "stages/fine_stage_filling.h"
#include "stages/pseudo_specimens.h"
#include "stages/stage_division.h"

#include <algorithm>

namespace vorlan {

FineStageTables estimateFineStages(Dataset& data, StageModel& model, bool keepSpecimens) {
    FineStageTables tables;
    estimateFineStages(data, model, keepSpecimens, tables);
    return tables;
}

namespace {

// Species interpolated at a time in keep mode: the fine-stage tables of a whole large data set
// (200 shapes per species) would take as much room as its pseudo-specimens, and every resampling
// thread keeps tables of its own (8 species of 20 landmarks: 0.8 MB, against 6 MB for 64).
constexpr int kSpeciesPerRound = 8;

void divideIntoFineStages(Dataset& data, StageModel& model) {
    computeStageBounds(model, data, kFineStageCount);
    // Gaps in the fine division are expected: filling them is the point.
    (void)assignStages(model, data);
}

// Species are estimated independently of each other.
void estimateSpeciesFineStages(const Dataset& data, int first, int count, bool keepSpecimens,
                               FineStageTables& tables) {
    buildFineStageLists(tables, data, first, count);
    computeFineStageMeans(tables, data);
    computeFineWeights(tables);
    fillFineStages(tables, FillPass::FromSampled, keepSpecimens);
    fillFineStages(tables, FillPass::Smoothing, keepSpecimens);
}

} // namespace

void estimateFineStages(Dataset& data, StageModel& model, bool keepSpecimens, FineStageTables& tables) {
    divideIntoFineStages(data, model);
    estimateSpeciesFineStages(data, 0, data.speciesCount(), keepSpecimens, tables);
}

void interpolateOntogenies(Dataset& data, StageModel& model, bool keepSpecimens) {
    FineStageTables tables;
    interpolateOntogenies(data, model, keepSpecimens, tables);
}

void interpolateOntogenies(Dataset& data, StageModel& model, bool keepSpecimens, FineStageTables& tables) {
    divideIntoFineStages(data, model);
    // Room for a pseudo-specimen in every fine stage, so that adding them never moves the
    // records; room that is not filled is never touched.
    const int S = data.speciesCount();
    const int mostRecords = data.configurationCount + S * kFineStageCount;
    if (data.shapes.landmarkCount() == data.landmarkCount) {
        data.shapes.reserve(mostRecords);
    }
    reserveWithHugePages(data.specimens, static_cast<std::size_t>(mostRecords));
    if (!keepSpecimens) {
        // Replace mode: the pseudo-specimens go after the records they replace, which the
        // species still to be estimated read, and those are dropped at the end.
        const int replaced = startReplacement(data);
        for (int first = 0; first < S; first += kSpeciesPerRound) {
            estimateSpeciesFineStages(data, first, std::min(kSpeciesPerRound, S - first), keepSpecimens,
                                      tables);
            appendReplacingPseudoSpecimens(data, tables);
        }
        dropReplacedRecords(data, replaced);
        return;
    }
    int record = data.configurationCount;
    for (int first = 0; first < S; first += kSpeciesPerRound) {
        estimateSpeciesFineStages(data, first, std::min(kSpeciesPerRound, S - first), keepSpecimens, tables);
        record = addPseudoSpecimens(data, tables, record);
    }
}

void updateConfigurationCount(Dataset& data, bool keepSpecimens) {
    if (!keepSpecimens) {
        data.configurationCount = data.speciesCount() * kFineStageCount;
        return;
    }
    int total = 0;
    for (const Species& species : data.species) {
        total += species.specimenCount();
    }
    data.configurationCount = total;
}

} // namespace vorlan
