// The table of changes (PREFIX_branches.csv): one row per branch, in the order of the page's
// branch table, with its change in timing, the heterochrony terms, its support and whether that
// support rests on a species that resampling never varies. Comma-separated values as RFC 4180
// defines them, numbers in the "C" locale, so that R's read.csv and Python's csv read it as it is.
#pragma once

#include "report/report_input.h"

#include <ostream>

namespace vorlan {

void writeChangesTable(std::ostream& csv, const ReportInput& input);

} // namespace vorlan
