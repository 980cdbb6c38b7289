// The run report: the block of settings and data counts printed before the analysis proper.
#pragma once

#include "data/dataset.h"
#include "data/settings.h"

#include <ostream>

namespace vorlan {

void printRunReport(std::ostream& out, const RunSettings& settings, const Dataset& data, int stageCount);

} // namespace vorlan
