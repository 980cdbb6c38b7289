// The landmarks a data file marks missing (--missing): a coordinate equal to the missing-value
// code, a negative one in tpsDig's convention, or NA or ? in place of a number. They are listed
// in the data set and their coordinates set to 0, before anything measures or scales them.
#pragma once

#include "data/dataset.h"
#include "data/settings.h"

namespace vorlan {

// Fills data.missingLandmarks from the specimens read, as `settings.missingMark` says; without
// --missing, does nothing.
void markMissingLandmarks(Dataset& data, const RunSettings& settings);

// The same test on the digitised points of data.curves: a point it marks becomes NaN, which makes
// its curve missing in that specimen when the curves are resampled. Without --missing, does nothing.
void markMissingCurvePoints(Dataset& data, const RunSettings& settings);

} // namespace vorlan
