// The check of a run's inputs (--check): reads and prepares the data as a run would, prints how
// every species' ontogeny is sampled over the analysis stages and how the tree matches the data,
// and names every value or file that a run would refuse later on. It writes no file and starts no
// tnt.
#pragma once

#include "data/settings.h"

#include <ostream>

namespace vorlan {

// Returns the exit status: 0 when a run on these inputs could go on, 1 otherwise. A data file
// that cannot be read throws its RunError, as in a run.
int checkInputs(const RunSettings& settings, std::ostream& out, std::ostream& err);

} // namespace vorlan
