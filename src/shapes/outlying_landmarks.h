// Landmarks that lie far outside their configuration: how missing landmarks look when a file codes
// them as numbers (9999, -999) instead of leaving them out. The run and --check warn of them.
#pragma once

#include "data/dataset.h"

#include <ostream>
#include <string>

namespace vorlan {

// How many times the median landmark distance from the centre a landmark must lie from the centre
// of its configuration to be warned of; the median of the configuration, or the median of those of
// its species when that is larger, so that a configuration of few landmarks, two of them close
// together, does not look small.
inline constexpr double kOutlyingLandmarkFactor = 10.0;

// One warning line on `notes` per specimen of the data file with such landmarks, naming the
// specimen and the landmarks (counted from 0, as the reader's messages count them). Returns the
// number of specimens warned of.
int warnOfOutlyingLandmarks(const Dataset& data, std::ostream& notes);

// The warning on the results of a run whose data hold that many such specimens, without --missing.
std::string missingCodeWarning(int flaggedSpecimens);

} // namespace vorlan
