// The rotation that lays one centred configuration best onto another: the proper rotation (no
// reflection) that minimises the summed squared distances between corresponding landmarks, in the
// plane or in space. The superimposition of the specimens is built on it.
#pragma once

#include "data/configuration.h"

#include <array>

namespace vorlan {

// A rotation matrix, row by row; for two-dimensional data only the upper-left 2x2 block counts
// and the rest is that of the identity.
using Rotation = std::array<double, 9>;

inline constexpr Rotation kNoRotation = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};

// The rotation R with determinant +1 that minimises the sum over landmarks of |R m - t|^2, m the
// landmarks of `moving` and t those of `target`, both centred on their centroids. When every
// rotation fits equally well (a configuration with all its landmarks at one point) it is the
// identity.
Rotation optimalRotation(ConstConfiguration moving, ConstConfiguration target, int dimensionCount);

// Turns every landmark of `configuration` by `rotation` about the origin.
void rotateConfiguration(Configuration configuration, const Rotation& rotation, int dimensionCount);

} // namespace vorlan
