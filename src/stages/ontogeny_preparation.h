// The preparation of every species' ontogeny before the analysis, as the run makes it: age
// ranges, backup, interpolation, the division into the 8 analysis stages and the stage means.
#pragma once

#include "data/dataset.h"
#include "data/settings.h"
#include "stages/data_backup.h"
#include "stages/fine_stages.h"
#include "stages/stage_model.h"

#include <ostream>

namespace vorlan {

// Age ranges and relative ages, the backup of the data as read, the interpolation, and the
// count of records in use. Returns the backup (its realSpecimenCount() is the number of real
// records) for resampling.
// Without `keepBackup` the backup returned is empty: only resampling reads it, and it is a copy of
// every real specimen.
DataBackup interpolateDataSet(Dataset& data, StageModel& model, const RunSettings& settings,
                              bool keepBackup = true);

// interpolateDataSet in two steps, for a run that starts the resampling on the backup before it
// interpolates: the age ranges, relative ages and backup, then the interpolation and the count of
// records in use.
DataBackup backUpDataSet(Dataset& data, bool keepBackup);
void interpolateRecords(Dataset& data, StageModel& model, const RunSettings& settings);

// The division into the 8 analysis stages. Throws RunError when a species has a stage without
// configurations, naming the species; a species whose specimens share one age has its own message.
void divideIntoAnalysisStages(Dataset& data, StageModel& model);

// The stage means under the analysis stages, and their saved copy.
void computeAnalysisStageMeans(StageModel& model, const Dataset& data);

// interpolateDataSet, "\nPre-processing..." on the console, divideIntoAnalysisStages, then
// computeAnalysisStageMeans.
DataBackup prepareOntogenies(Dataset& data, StageModel& model, const RunSettings& settings,
                             std::ostream& console);

// For a resampling replicate whose records and age ranges are set: interpolation, the 8
// analysis stages (without the check) and the stage means, all on the replicate's own objects.
// The model and the fine-stage tables may hold an earlier replicate's: they are rewritten, and
// only their room is reused.
void rebuildOntogenies(Dataset& data, StageModel& model, FineStageTables& fineStages, bool keepSpecimens);

} // namespace vorlan
