/*
 * Walks both shapes in step by index, taking one square root per landmark; the length of a sets
 * the count, so b needs at least as many landmarks.
 */
#include "timing/shape_distance.h"

#include <cmath>
#include <cstddef>

namespace vorlan {

double timingShapeDistance(ConstConfiguration a, ConstConfiguration b, int dimensionCount) {
    double total = 0.0;
    for (std::size_t l = 0; l < a.size(); ++l) {
        const double dx = b[l].x - a[l].x;
        const double dy = b[l].y - a[l].y;
        double squares = dx * dx + dy * dy;
        if (dimensionCount == 3) {
            const double dz = b[l].z - a[l].z;
            squares = squares + dz * dz;
        }
        total += std::sqrt(squares);
    }
    return total;
}

} // namespace vorlan
