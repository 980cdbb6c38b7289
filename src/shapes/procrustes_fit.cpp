/*
 * Fits configurations by least squares on a chosen subset of their landmarks and carries the
 * remaining landmarks along. A fit centres both subsets on their centroids, gets the rotation from
 * optimalRotation and then derives the scale from the turned points. The superimposition repeats
 * such fits against a running mean, changing the configurations in place, so each round starts
 * from the positions the last one left. It stops once the mean settles or the round limit is
 * reached.
 */
#include "shapes/procrustes_fit.h"

#include <cmath>
#include <cstddef>

namespace vorlan {

namespace {

// The mean settles when it moves by less than this share of its size in one iteration.
constexpr double kFitSettledShare = 1e-10;
constexpr int kMostFitIterations = 100;

// The list must not be empty, since the count divides the sums; a landmark listed twice weighs
// twice.
Landmark centroidOf(ConstConfiguration configuration, const std::vector<int>& landmarks) {
    Landmark sum;
    for (const int l : landmarks) {
        const Landmark& point = configuration[static_cast<std::size_t>(l)];
        sum.x += point.x;
        sum.y += point.y;
        sum.z += point.z;
    }
    const double count = static_cast<double>(landmarks.size());
    return {sum.x / count, sum.y / count, sum.z / count};
}

// The landmarks `chosen` of `configuration`, moved so that `centre` is at the origin.
Points centredPart(ConstConfiguration configuration, const std::vector<int>& chosen, const Landmark& centre) {
    Points part;
    part.reserve(chosen.size());
    for (const int l : chosen) {
        const Landmark& point = configuration[static_cast<std::size_t>(l)];
        part.push_back({point.x - centre.x, point.y - centre.y, point.z - centre.z});
    }
    return part;
}

Landmark rotated(const Rotation& r, const Landmark& p) {
    return {r[0] * p.x + r[1] * p.y + r[2] * p.z, r[3] * p.x + r[4] * p.y + r[5] * p.z,
            r[6] * p.x + r[7] * p.y + r[8] * p.z};
}

// The transpose of a rotation is its inverse, so reading the matrix by columns undoes rotated(). A
// matrix that is not orthonormal would not be undone this way.
Landmark rotatedBack(const Rotation& r, const Landmark& p) {
    return {r[0] * p.x + r[3] * p.y + r[6] * p.z, r[1] * p.x + r[4] * p.y + r[7] * p.z,
            r[2] * p.x + r[5] * p.y + r[8] * p.z};
}

double squaredSize(const Points& points) {
    double sum = 0.0;
    for (const Landmark& p : points) {
        sum += p.x * p.x + p.y * p.y + p.z * p.z;
    }
    return sum;
}

} // namespace

Landmark Similarity::apply(const Landmark& point) const {
    const Landmark turned = rotated(rotation, {point.x - from.x, point.y - from.y, point.z - from.z});
    return {to.x + scale * turned.x, to.y + scale * turned.y, to.z + scale * turned.z};
}

Landmark Similarity::applyInverse(const Landmark& point) const {
    const Landmark back =
        rotatedBack(rotation, {(point.x - to.x) / scale, (point.y - to.y) / scale, (point.z - to.z) / scale});
    return {from.x + back.x, from.y + back.y, from.z + back.z};
}

Similarity fitOnLandmarks(ConstConfiguration moving, ConstConfiguration target,
                          const std::vector<int>& fitted, int dimensionCount, bool allowScale) {
    Similarity fit;
    fit.from = centroidOf(moving, fitted);
    fit.to = centroidOf(target, fitted);
    const Points movingPart = centredPart(moving, fitted, fit.from);
    const Points targetPart = centredPart(target, fitted, fit.to);
    fit.rotation = optimalRotation(movingPart, targetPart, dimensionCount);
    if (allowScale) {
        double along = 0.0;
        for (std::size_t i = 0; i < movingPart.size(); ++i) {
            const Landmark turned = rotated(fit.rotation, movingPart[i]);
            along += turned.x * targetPart[i].x + turned.y * targetPart[i].y + turned.z * targetPart[i].z;
        }
        const double size = squaredSize(movingPart);
        // The least-squares scale for a fixed rotation. Points at x = 1 and -1 fitted to 2 and -2
        // give along = 4 and size = 2, so scale 2. Coincident points, or a sum that is not
        // positive, keep scale 1, so the scale is never zero or a reflection.
        fit.scale = size > 0.0 && along > 0.0 ? along / size : 1.0;
    }
    // In the plane the fit neither shifts nor offsets z, so a z of 0 stays exactly 0.
    if (dimensionCount == 2) {
        fit.from.z = 0.0;
        fit.to.z = 0.0;
    }
    return fit;
}

void applySimilarity(Configuration configuration, const Similarity& similarity) {
    for (Landmark& point : configuration) {
        point = similarity.apply(point);
    }
}

// Needs at least one configuration, all with the same number of landmarks.
Points superimposeOnLandmarks(std::vector<Points>& configurations, const std::vector<int>& fitted,
                              int dimensionCount) {
    const std::size_t count = configurations.front().size();
    // Each configuration first centred on its fitted landmarks and scaled to unit size over them.
    for (Points& configuration : configurations) {
        const Landmark centre = centroidOf(configuration, fitted);
        const double size = std::sqrt(squaredSize(centredPart(configuration, fitted, centre)));
        const double factor = size > 0.0 ? 1.0 / size : 1.0;
        for (Landmark& p : configuration) {
            p = {(p.x - centre.x) * factor, (p.y - centre.y) * factor, (p.z - centre.z) * factor};
        }
    }
    // Starting from the first configuration gives the mean its initial orientation; the rescaling
    // below never turns it.
    Points mean = configurations.front();
    for (int iteration = 0; iteration < kMostFitIterations; ++iteration) {
        for (Points& configuration : configurations) {
            applySimilarity(configuration, fitOnLandmarks(configuration, mean, fitted, dimensionCount));
        }
        Points next(count, Landmark{});
        addConfiguration(configurations.front(), next);
        for (std::size_t i = 1; i < configurations.size(); ++i) {
            addConfiguration(configurations[i], next);
        }
        divideIntoMean(next, static_cast<int>(configurations.size()));
        // The mean keeps unit size over the fitted landmarks, so that it cannot shrink from one
        // iteration to the next.
        const Landmark centre = centroidOf(next, fitted);
        const double size = std::sqrt(squaredSize(centredPart(next, fitted, centre)));
        const double factor = size > 0.0 ? 1.0 / size : 1.0;
        for (Landmark& p : next) {
            p = {(p.x - centre.x) * factor, (p.y - centre.y) * factor, (p.z - centre.z) * factor};
        }
        double moved = 0.0;
        for (const int l : fitted) {
            const Landmark& a = next[static_cast<std::size_t>(l)];
            const Landmark& b = mean[static_cast<std::size_t>(l)];
            moved += (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
        }
        mean = std::move(next);
        // Both sides are squared, which saves a root. The mean has unit size over the fitted
        // landmarks, so the absolute movement is already a share of its size.
        if (moved <= kFitSettledShare * kFitSettledShare) {
            break;
        }
    }
    return mean;
}

} // namespace vorlan
