/*
 * Copies the counts, the species and the records in use into a separate Dataset and puts them back
 * by plain assignment, so one backup can serve several restores.
 */
#include "stages/data_backup.h"

namespace vorlan {

DataBackup backupDataTables(const Dataset& data) {
    DataBackup backup;
    Dataset& copy = backup.data;
    copy.landmarkCount = data.landmarkCount;
    copy.dimensionCount = data.dimensionCount;
    copy.specimensRead = data.specimensRead;
    copy.configurationCount = data.configurationCount;
    copy.species = data.species;

    const int recordCount = data.configurationCount;
    // Entries past configurationCount are dropped; the vector must hold at least that many.
    copy.specimens.assign(data.specimens.begin(), data.specimens.begin() + recordCount);
    copy.shapes.resize(recordCount, data.landmarkCount);
    for (int i = 0; i < recordCount; ++i) {
        copyConfiguration(data.shapes[i], copy.shapes[i], data.dimensionCount);
    }
    return backup;
}

void restoreDataTables(const DataBackup& backup, Dataset& data) {
    data = backup.data;
}

} // namespace vorlan
