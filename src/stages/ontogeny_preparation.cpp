/*
 * Runs the steps that turn specimens into stage means, either for the main data set or for a
 * resampling replicate. Both paths interpolate, update the record count, divide into analysis
 * stages and average, in that order, because each step reads what the one before left in the
 * dataset and model. Only the main path computes age ranges, can take a backup and reports empty
 * stages as errors.
 */
#include "stages/ontogeny_preparation.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "stages/age_ranges.h"
#include "stages/interpolation.h"
#include "stages/stage_division.h"
#include "stages/stage_means.h"

#include <cstddef>

namespace vorlan {

DataBackup interpolateDataSet(Dataset& data, StageModel& model, const RunSettings& settings,
                              bool keepBackup) {
    DataBackup backup = backUpDataSet(data, keepBackup);
    interpolateRecords(data, model, settings);
    return backup;
}

DataBackup backUpDataSet(Dataset& data, bool keepBackup) {
    // Ages come before the copy, so that a restored dataset already has its ranges.
    computeAgeRanges(data);
    computeRelativeAges(data);
    return keepBackup ? backupDataTables(data) : DataBackup{};
}

void interpolateRecords(Dataset& data, StageModel& model, const RunSettings& settings) {
    interpolateOntogenies(data, model, settings.keepSpecimens);
    // Interpolation leaves configurationCount unchanged, so later steps need this update; in
    // replace mode three species give 600 records.
    updateConfigurationCount(data, settings.keepSpecimens);
}

void divideIntoAnalysisStages(Dataset& data, StageModel& model) {
    computeStageBounds(model, data, kAnalysisStageCount);
    if (assignStages(model, data)) {
        return;
    }
    // Dereferencing relies on assignStages returning false only when findEmptyStage has a stage to
    // report.
    const EmptyStage empty = *findEmptyStage(model);
    const Species& species = data.species[static_cast<std::size_t>(empty.species)];
    // Equal ages give a range of zero width, which cannot be split, so this cause gets its own
    // message.
    if (species.minAge == species.maxAge) {
        throw RunError(formatText("\nError. All specimens of species %s have the same age: its ontogeny "
                                  "cannot be divided into stages",
                                  species.name.c_str()));
    }
    throw RunError(
        formatText("\nError. Stage %i of species %s holds no configuration after the interpolation",
                   empty.stage, species.name.c_str()));
}

void computeAnalysisStageMeans(StageModel& model, const Dataset& data) {
    computeStageMeans(model, data);
    saveStageMeans(model, data.dimensionCount);
}

DataBackup prepareOntogenies(Dataset& data, StageModel& model, const RunSettings& settings,
                             std::ostream& console) {
    DataBackup backup = interpolateDataSet(data, model, settings);
    printText(console, "\nPre-processing...");
    divideIntoAnalysisStages(data, model);
    computeAnalysisStageMeans(model, data);
    return backup;
}

void rebuildOntogenies(Dataset& data, StageModel& model, FineStageTables& fineStages, bool keepSpecimens) {
    interpolateOntogenies(data, model, keepSpecimens, fineStages);
    updateConfigurationCount(data, keepSpecimens);
    // The interpolation left the model with the fine division, which must be replaced before the
    // means are taken.
    computeStageBounds(model, data, kAnalysisStageCount);
    (void)assignStages(model, data);
    computeStageMeans(model, data);
}

} // namespace vorlan
