// The superimposition of the specimens (--align), before anything uses their coordinates: a note on
// standard error says which was made. Without --align, the check of the inputs warns when the data
// do not look superimposed.
#pragma once

#include "core/output_files.h"
#include "core/result_warnings.h"
#include "data/dataset.h"
#include "data/settings.h"

#include <ostream>
#include <string>

namespace vorlan {

// With --align, superimposes the specimens of `data` and notes it on `notes`. Without it, does nothing.
void alignSpecimens(Dataset& data, const RunSettings& settings, std::ostream& notes);

// Without --align, what the placement of the specimens says about the results: a warning when the
// centroids or the centroid sizes spread widely across the specimens (the data do not look
// superimposed), suggesting --align. With --align, none.
ResultWarnings alignmentWarnings(const Dataset& data, const RunSettings& settings);

// For the check of the inputs: with --align, superimposes as a run would (a specimen that cannot be
// superimposed stops it the same way) and notes it; without, returns alignmentWarnings.
ResultWarnings checkSpecimenAlignment(Dataset& data, const RunSettings& settings, std::ostream& notes);

} // namespace vorlan
