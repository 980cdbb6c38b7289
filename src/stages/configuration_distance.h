// The one shape distance of the program: the sum over landmarks of the Euclidean distances
// between corresponding landmarks, in the coordinates as they stand (no superimposition).
#pragma once

#include "data/configuration.h"

#include <cmath>
#include <cstddef>

namespace vorlan {

// z enters only for three-dimensional data; the squares are summed x, y, then z.
inline double landmarkDistance(const Landmark& p, const Landmark& q, int dimensionCount) {
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    if (dimensionCount == 3) {
        const double dz = q.z - p.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return std::sqrt(dx * dx + dy * dy);
}

// Summed in landmark order from 0; both configurations have the same landmark count.
inline double configurationDistance(ConstConfiguration a, ConstConfiguration b, int dimensionCount) {
    double distance = 0.0;
    for (std::size_t l = 0; l < a.size(); ++l) {
        distance += landmarkDistance(a[l], b[l], dimensionCount);
    }
    return distance;
}

} // namespace vorlan
