// What a run refuses only once its long steps have begun, found ahead of time for --check: values
// of the prepared data that the analysis cannot carry, the gapped data sets that cannot be made,
// and result files that cannot be created. Each problem is given in the run's own words.
#pragma once

#include "data/dataset.h"
#include "data/settings.h"
#include "stages/stage_model.h"

#include <string>
#include <vector>

namespace vorlan {

// On data whose analysis stages are divided: the stage means and the step penalty, the distances
// between the ontogenies as they are, the mean ages at the ends of each species' ontogeny, and
// with -g whether six gaps fit at all. Computes the stage means into `stages`.
std::vector<std::string> analysisRefusals(const Dataset& data, StageModel& stages,
                                          const RunSettings& settings);

// Every file the run would write (plannedRunFiles): none may be one of its inputs, their folders
// must exist and take new files, no folder may stand at their names, and the names must not be
// too long for the file system; the lock files of the run's folders must hold no journal that the
// run would refuse to undo.
std::vector<std::string> outputRefusals(const RunSettings& settings);

} // namespace vorlan
