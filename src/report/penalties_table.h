// The table of the penalty factors tested (PREFIX_penalties.csv, with --penalties): one row per
// factor and branch, factor 0 first and the branches of each factor in the order of the table of
// changes, named as it names them, with the change in aligned stages and its kind in words.
// Comma-separated values as RFC 4180 defines them, as the table of changes is written.
#pragma once

#include "report/report_input.h"

#include <ostream>

namespace vorlan {

void writePenaltiesTable(std::ostream& csv, const ReportInput& input);

} // namespace vorlan
