// The tables that put a data set together from one landmark file per specimen (--specimens): the
// table of specimen files (columns file, species, age and optionally id, a row per specimen) and the
// curves table of those files (--curve-table: which curve points form each curve, from which fixed
// landmark to which), and the Dataset made from the files' points.
#pragma once

#include "data/dataset.h"
#include "data/specimen_points.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

// One row of the table of specimen files.
struct SpecimenFileRow {
    std::string file; // as written: a path relative to the table's folder, or an absolute one
    std::string species;
    double age = 0.0;
    std::string id; // empty when the table has no id column, or the row none
    int line = 0;   // the row's line in the table, for messages
};

// Reads the table: a header naming at least the columns file, species and age (in any case and
// order; other columns are passed by), then a row per specimen. Throws RunError naming the table
// and the line for a missing column, a row without its file or species, or an age that is not a
// number not below 0.
std::vector<SpecimenFileRow> readSpecimenTable(std::string_view text, const std::string& sourceName);

// One row of a curves table: curve `curve` of every file runs from fixed landmark `startLandmark`
// to `endLandmark` (numbers from 1, as the files name them), resampled to `pointCount` points
// between them (0 when the table gives no count).
struct CurveTableRow {
    int curve = 0;
    int startLandmark = 0;
    int endLandmark = 0;
    int pointCount = 0;
    int line = 0;
};

// Reads a curves table: a header whose first column numbers the curves and which names the
// columns lm1 and lm2 (the fixed landmarks at the curve's ends) and optionally ptswanted (or
// points), the number of semilandmarks wanted. Throws RunError naming the table and the line.
std::vector<CurveTableRow> readCurveTable(std::string_view text, const std::string& sourceName);

// The specimens of the rows, in the table's order, from the points read from their files (one per
// row), with the checks of a TPS record: the same number of fixed landmarks in every file, and with
// a curves table every curve in every file. `curvePoints` (--curves N), when not 0, resamples
// every curve to N points in place of the table's counts. The curves' points are left in
// data.curves.digitised, to be resampled (resampleCurves) once the missing landmarks are marked.
// Species are registered as the data readers register them; `fileNames` name the files in messages.
Dataset assembleSpecimens(const std::vector<SpecimenFileRow>& rows, std::vector<SpecimenPoints> points,
                          const std::vector<std::string>& fileNames, const std::vector<CurveTableRow>* curves,
                          int curvePoints);

} // namespace vorlan
