// The distance between two shapes as the timing comparisons measure it: the sum over landmarks
// of the Euclidean distances between corresponding landmarks (z only in three dimensions).
#pragma once

#include "data/configuration.h"

namespace vorlan {

double timingShapeDistance(ConstConfiguration a, ConstConfiguration b, int dimensionCount);

} // namespace vorlan
