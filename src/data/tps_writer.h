// Writing configurations in the TPS layout that the TPS reader reads: the landmark count line,
// then one line of coordinates per landmark, six decimals each.
#pragma once

#include "data/configuration.h"

#include <ostream>

namespace vorlan {

// "LM=L" and "x y" lines for two-dimensional data, "LM3=L" and "x y z" lines for three.
void writeTpsLandmarks(std::ostream& out, ConstConfiguration configuration, int dimensionCount);

} // namespace vorlan
