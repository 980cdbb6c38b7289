// The few lines a run prints on a terminal when it ends: every branch that changed in timing, with
// its heterochrony terms and support, and where the results page and the table of changes are.
#pragma once

#include "report/report_input.h"

#include <ostream>
#include <string>

namespace vorlan {

// Begins with a line break (the console's last line has none) and ends with one.
void writeChangesSummary(std::ostream& out, const ReportInput& input, const std::string& pagePath,
                         const std::string& tablePath);

} // namespace vorlan
