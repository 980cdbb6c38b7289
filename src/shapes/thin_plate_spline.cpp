/*
 * Builds the spline system of a reference once and solves it for different right-hand sides.
 * forReference centres, scales and factorises; warpOnto solves for a target's coefficients, which
 * map then evaluates at a point; bendingEnergyMatrix solves against unit columns instead. Points
 * are measured in the reference's scaled frame, while targets and images stay in the target's own
 * units. A warp therefore belongs with the spline that made it: its weights follow that
 * reference's landmark order and scale.
 */
#include "shapes/thin_plate_spline.h"

#include "shapes/superimposition.h"

#include <cmath>
#include <cstddef>

namespace vorlan {

namespace {

// Takes z in every case; planar data drop out of it because scaled points are given z = 0.
double kernelDistance(const Landmark& a, const Landmark& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

double coordinate(const Landmark& point, int axis) {
    return axis == 0 ? point.x : axis == 1 ? point.y : point.z;
}

// The spline system [K P; P' 0]: K the kernel between reference landmarks, P a row (1, x, y[, z])
// per landmark.
std::vector<double> splineSystem(const std::vector<Landmark>& reference, int dimensionCount) {
    // Landmark rows come first, then D + 1 rows for the affine part: 4 landmarks in the plane make
    // a 7 by 7 system.
    const std::size_t count = reference.size();
    const std::size_t size = count + static_cast<std::size_t>(dimensionCount) + 1;
    std::vector<double> matrix(size * size, 0.0);
    for (std::size_t i = 0; i < count; ++i) {
        // Stopping below the diagonal leaves it at 0, which is the kernel's value at distance 0.
        for (std::size_t j = 0; j < i; ++j) {
            const double k = splineKernel(kernelDistance(reference[i], reference[j]), dimensionCount);
            matrix[i * size + j] = k;
            matrix[j * size + i] = k;
        }
        for (int axis = 0; axis <= dimensionCount; ++axis) {
            // Column 0 of P is the constant term; the coordinates follow, shifted by one.
            const double p = axis == 0 ? 1.0 : coordinate(reference[i], axis - 1);
            const std::size_t column = count + static_cast<std::size_t>(axis);
            matrix[i * size + column] = p;
            matrix[column * size + i] = p;
        }
    }
    return matrix;
}

} // namespace

double splineKernel(double r, int dimensionCount) {
    if (dimensionCount == 3) {
        return r;
    }
    // The limit at 0 is 0, but computing it would give 0 times minus infinity, a NaN.
    return r > 0.0 ? r * r * std::log(r) : 0.0;
}

std::optional<ThinPlateSpline> ThinPlateSpline::forReference(ConstConfiguration reference,
                                                             int dimensionCount) {
    // The affine part alone needs 3 landmarks in the plane and 4 in space.
    if (reference.size() < static_cast<std::size_t>(dimensionCount) + 1) {
        return std::nullopt;
    }
    const Landmark centre = centroidOf(reference);
    double squares = 0.0;
    for (const Landmark& point : reference) {
        const double d = kernelDistance(point, centre);
        squares += d * d;
    }
    const double size = std::sqrt(squares);
    // Written as !(size > 0.0) so that a NaN size is refused along with 0.
    if (!(size > 0.0) || !std::isfinite(size)) {
        return std::nullopt;
    }
    std::vector<Landmark> scaled;
    scaled.reserve(reference.size());
    for (const Landmark& point : reference) {
        scaled.push_back({(point.x - centre.x) / size, (point.y - centre.y) / size,
                          dimensionCount == 3 ? (point.z - centre.z) / size : 0.0});
    }
    const int systemSize = static_cast<int>(scaled.size()) + dimensionCount + 1;
    std::optional<LuFactorisation> system =
        LuFactorisation::of(splineSystem(scaled, dimensionCount), systemSize);
    // Two landmarks at one point give two equal rows, and landmarks on one line make the columns
    // of P dependent; either way the system is singular.
    if (!system) {
        return std::nullopt;
    }
    return ThinPlateSpline(std::move(scaled), centre, size, dimensionCount, std::move(*system));
}

// Must repeat the scaling done in forReference exactly, or distances to the stored landmarks and
// the affine coefficients would not fit the point.
Landmark ThinPlateSpline::normalised(const Landmark& point) const {
    return {(point.x - centre_.x) / size_, (point.y - centre_.y) / size_,
            dimensionCount_ == 3 ? (point.z - centre_.z) / size_ : 0.0};
}

// The target needs a landmark for every one of the reference's; this is not checked here. Its
// coordinates go in unscaled, so the coefficients carry its units and map has nothing to scale
// back.
SplineWarp ThinPlateSpline::warpOnto(ConstConfiguration target) const {
    const std::size_t count = reference_.size();
    const std::size_t columns = static_cast<std::size_t>(dimensionCount_);
    // One right-hand side per axis, solved together; the rows of P' have zeros on the right.
    std::vector<double> values(static_cast<std::size_t>(system_.size()) * columns, 0.0);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t axis = 0; axis < columns; ++axis) {
            values[i * columns + axis] = coordinate(target[i], static_cast<int>(axis));
        }
    }
    // The solution replaces the right-hand sides in `values`: the kernel weights in the first
    // `count` rows, the affine coefficients in the D + 1 rows after them.
    system_.solve(values, dimensionCount_);
    const auto landmarkAt = [&](std::size_t row) {
        return Landmark{values[row * columns], values[row * columns + 1],
                        dimensionCount_ == 3 ? values[row * columns + 2] : 0.0};
    };
    SplineWarp warp;
    warp.weights.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        warp.weights.push_back(landmarkAt(i));
    }
    // Fills entries 0 to D; in the plane affine[3] stays zero.
    for (std::size_t axis = 0; axis <= columns; ++axis) {
        warp.affine[axis] = landmarkAt(count + axis);
    }
    return warp;
}

// Adds the affine part and the kernel terms. At a reference landmark the sum gives the target's
// landmark, up to rounding.
Landmark ThinPlateSpline::map(const SplineWarp& warp, const Landmark& point) const {
    const Landmark q = normalised(point);
    Landmark image = warp.affine[0];
    for (int axis = 1; axis <= dimensionCount_; ++axis) {
        const Landmark& step = warp.affine[static_cast<std::size_t>(axis)];
        const double t = coordinate(q, axis - 1);
        image.x += step.x * t;
        image.y += step.y * t;
        image.z += step.z * t;
    }
    for (std::size_t i = 0; i < reference_.size(); ++i) {
        const double u = splineKernel(kernelDistance(q, reference_[i]), dimensionCount_);
        image.x += warp.weights[i].x * u;
        image.y += warp.weights[i].y * u;
        image.z += warp.weights[i].z * u;
    }
    // Keeps planar images at z = 0 whatever z the warp's coefficients hold.
    if (dimensionCount_ == 2) {
        image.z = 0.0;
    }
    return image;
}

// Solving for the first `count` columns of the identity yields those columns of the inverse,
// without inverting the whole system.
std::vector<double> ThinPlateSpline::bendingEnergyMatrix() const {
    const int count = landmarkCount();
    const std::size_t width = static_cast<std::size_t>(count);
    std::vector<double> columns(static_cast<std::size_t>(system_.size()) * width, 0.0);
    for (std::size_t i = 0; i < width; ++i) {
        columns[i * width + i] = 1.0;
    }
    system_.solve(columns, count);
    // Storage is row by row, so cutting the tail drops the affine rows and keeps the landmark
    // block: for 4 planar landmarks, 28 values become 16.
    columns.resize(width * width);
    // The block was found for the reference scaled to unit size; the energy of the reference as
    // given is that divided by the size squared (in space, by the size: the kernel is linear there).
    // In space the energy is measured with the kernel -r, the sign that makes it a sum of squares
    // (with r the same splines come out, with weights of the other sign).
    const double factor = dimensionCount_ == 3 ? -1.0 / size_ : 1.0 / (size_ * size_);
    // A reference of size 2 gives a factor of 1/4 in the plane and -1/2 in space. In the plane,
    // scaling also adds a multiple of r^2 to the kernel, but that term vanishes for weights that
    // satisfy the P' rows, so the factor alone is enough.
    for (double& value : columns) {
        value *= factor;
    }
    return columns;
}

} // namespace vorlan
