// A copy of the species and of the real specimens taken before the first interpolation, from
// which resampling builds its replicates and the run's data are rebuilt afterwards.
#pragma once

#include "data/dataset.h"

namespace vorlan {

struct DataBackup {
    // Species with their lists, age ranges and extreme specimens, and the records
    // 0 .. realSpecimenCount()-1 of the real specimens, as they stood before the interpolation.
    Dataset data;

    int realSpecimenCount() const { return data.configurationCount; }
};

// Copies the species and the records in use; call it after the age ranges are known and before
// the interpolation adds or replaces records.
DataBackup backupDataTables(const Dataset& data);

// Rebuilds a dataset as it stood when the backup was taken.
void restoreDataTables(const DataBackup& backup, Dataset& data);

} // namespace vorlan
