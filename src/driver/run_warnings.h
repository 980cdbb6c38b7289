// The warnings that bear on what a run's results mean, as the run and the check of the inputs give
// them: gathered in one list as the data are read and prepared, then written once.
#pragma once

#include "core/result_warnings.h"

#include <ostream>
#include <string>

namespace vorlan {

// Appends `found` to `warnings`, in order.
void addWarnings(ResultWarnings& warnings, ResultWarnings found);

// One "Warning: ..." line on standard error per warning, each begun with a line break as the
// run's console lines are.
void printResultWarnings(std::ostream& err, const ResultWarnings& warnings);

// The check's last line: whether a run can go on, and when it can, whether its results need care.
std::string checkVerdict(bool runCanGoOn, const ResultWarnings& warnings);

} // namespace vorlan
