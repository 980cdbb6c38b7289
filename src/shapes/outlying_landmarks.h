// Landmarks that lie far outside their configuration: how missing landmarks look when a file codes
// them as numbers (9999, -999) instead of leaving them out. The run and --check warn of them.
#pragma once

#include "data/dataset.h"

#include <ostream>

namespace vorlan {

// How many times the configuration's median landmark distance from its centre a landmark must
// lie from that centre to be warned of.
inline constexpr double kOutlyingLandmarkFactor = 10.0;

// One warning line on `notes` per specimen of the data file with such landmarks, naming the
// specimen and the landmarks (counted from 0, as the reader's messages count them).
void warnOfOutlyingLandmarks(const Dataset& data, std::ostream& notes);

} // namespace vorlan
