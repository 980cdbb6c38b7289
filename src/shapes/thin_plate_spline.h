// Thin-plate splines: the smoothest map (least bending energy) that takes the landmarks of a
// reference configuration exactly onto those of another, and carries every other point along.
// Missing landmarks are estimated as a spline's image of the reference's landmark, and
// semilandmarks slide to lower the bending energy from a mean shape. The kernel is r^2 log r in
// the plane and r in space.
#pragma once

#include "data/configuration.h"
#include "shapes/linear_system.h"

#include <array>
#include <optional>
#include <vector>

namespace vorlan {

// The spline's kernel U at distance r.
double splineKernel(double r, int dimensionCount);

// A map found by ThinPlateSpline::warpOnto: an affine part and one weight per reference landmark.
struct SplineWarp {
    // The constant term, then the coefficients of x, y (and z) of the point as the spline measures
    // it: centred and scaled as its reference.
    std::array<Landmark, 4> affine{};
    std::vector<Landmark> weights; // of the kernel at each reference landmark
};

// The spline system of one reference configuration, factorised once: every warp from that
// reference, and its bending-energy matrix, reuse it.
class ThinPlateSpline {
  public:
    // None when the reference cannot carry a spline: fewer than D + 1 landmarks, two at one point,
    // or all on one line (in space, on one plane).
    static std::optional<ThinPlateSpline> forReference(ConstConfiguration reference, int dimensionCount);

    int landmarkCount() const { return static_cast<int>(reference_.size()); }
    int dimensionCount() const { return dimensionCount_; }

    // The spline that takes the reference's landmarks onto `target`'s (as many, in the same order).
    SplineWarp warpOnto(ConstConfiguration target) const;

    // The image of `point` under `warp`.
    Landmark map(const SplineWarp& warp, const Landmark& point) const;

    // The bending-energy matrix of the reference: the landmarkCount() square block of the inverse
    // of its spline system, row by row (in space, of the system with the kernel -r). The bending
    // energy of a warp onto a target is the sum over the coordinate axes of v' B v, v the target's
    // coordinates on that axis: never negative, and 0 for an affine map.
    std::vector<double> bendingEnergyMatrix() const;

  private:
    ThinPlateSpline(std::vector<Landmark> reference, Landmark centre, double size, int dimensionCount,
                    LuFactorisation system)
        : reference_(std::move(reference)), centre_(centre), size_(size), dimensionCount_(dimensionCount),
          system_(std::move(system)) {}

    Landmark normalised(const Landmark& point) const;

    // The reference centred and scaled to unit centroid size, which keeps the system's entries
    // near 1 whatever the units of the data; the spline itself does not change with it.
    std::vector<Landmark> reference_;
    Landmark centre_;
    double size_ = 1.0;
    int dimensionCount_ = 2;
    LuFactorisation system_;
};

} // namespace vorlan
