// The table of the clades over a set of trees or the resolutions of polytomies
// (PREFIX_tree_set.csv): one row per clade, the main tree's first, then those held by at least a
// tenth of the trees; how often the trees hold it and how often its branch changes each way.
// Comma-separated values as RFC 4180 defines them, as the table of changes is written.
#pragma once

#include "report/report_input.h"

#include <ostream>
#include <string>

namespace vorlan {

void writeTreeSetTable(std::ostream& csv, const ReportInput& input);

// A clade's species by name, in data-file order: "Phocoena, Stenella".
std::string cladeNames(const ReportInput& input, const CladeShares& clade);

// A count as a percentage of `total`, one decimal.
std::string percentOf(int count, int total);

} // namespace vorlan
