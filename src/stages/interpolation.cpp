#include "stages/interpolation.h"

#include "stages/fine_stage_filling.h"
#include "stages/pseudo_specimens.h"
#include "stages/stage_division.h"

namespace vorlan {

FineStageTables estimateFineStages(Dataset& data, StageModel& model, bool keepSpecimens) {
    FineStageTables tables;
    estimateFineStages(data, model, keepSpecimens, tables);
    return tables;
}

void estimateFineStages(Dataset& data, StageModel& model, bool keepSpecimens, FineStageTables& tables) {
    computeStageBounds(model, data, kFineStageCount);
    // Gaps in the fine division are expected: filling them is the point.
    (void)assignStages(model, data);

    buildFineStageLists(tables, data);
    computeFineStageMeans(tables, data);
    computeFineWeights(tables);
    fillFineStages(tables, FillPass::FromSampled, keepSpecimens);
    fillFineStages(tables, FillPass::Smoothing, keepSpecimens);
}

void interpolateOntogenies(Dataset& data, StageModel& model, bool keepSpecimens) {
    FineStageTables tables;
    interpolateOntogenies(data, model, keepSpecimens, tables);
}

void interpolateOntogenies(Dataset& data, StageModel& model, bool keepSpecimens, FineStageTables& tables) {
    estimateFineStages(data, model, keepSpecimens, tables);
    if (keepSpecimens) {
        addPseudoSpecimens(data, tables);
    } else {
        replaceByPseudoSpecimens(data, tables);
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
