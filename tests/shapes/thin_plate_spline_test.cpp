#include "shapes/thin_plate_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vorlan {
namespace {

using Points = std::vector<Landmark>;

void expectNear(const Landmark& actual, const Landmark& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

Points placed(const Points& points, double scale, Landmark shift) {
    Points result;
    for (const Landmark& p : points) {
        result.push_back({p.x * scale + shift.x, p.y * scale + shift.y, p.z * scale + shift.z});
    }
    return result;
}

// The square (+-1, +-1) with its corner (1, 1) pulled to (1 + d, 1). Worked by hand: the one
// non-affine direction of four corners is q = (1, -1, 1, -1); K q = 4 ln 2 q (sides 2, diagonals
// 2 sqrt 2), so the weights in x are q d / (16 ln 2) and the affine part is x -> d/4 + (1 + d/4) x
// + (d/4) y. The point (1/2, 1/2) lies at squared distances 4.5, 2.5, 0.5, 2.5 from the corners.
TEST(ThinPlateSpline, WarpsASquareAsWorkedByHand) {
    const double d = 1.0;
    const Points square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const Points pulled = {{-1, -1, 0}, {1, -1, 0}, {1 + d, 1, 0}, {-1, 1, 0}};
    const auto u = [](double squared) { return 0.5 * squared * std::log(squared); };
    const double kernelSum = u(4.5) - u(2.5) + u(0.5) - u(2.5);
    const Landmark fifth{0.5 + d / 2 + d * kernelSum / (16 * std::log(2.0)), 0.5, 0};
    // The spline does not depend on where the reference lies or on its units.
    for (const double scale : {1.0, 1000.0, 0.001}) {
        SCOPED_TRACE(scale);
        const Landmark shift{5 * scale, -3 * scale, 0};
        const std::optional<ThinPlateSpline> spline =
            ThinPlateSpline::forReference(placed(square, scale, shift), 2);
        ASSERT_TRUE(spline);
        const SplineWarp warp = spline->warpOnto(pulled);
        const Points reference = placed(square, scale, shift);
        for (std::size_t i = 0; i < square.size(); ++i) {
            expectNear(spline->map(warp, reference[i]), pulled[i], 1e-9);
        }
        expectNear(spline->map(warp, {0.5 * scale + shift.x, 0.5 * scale + shift.y, 0}), fifth, 1e-9);
        EXPECT_NEAR(fifth.x, 1.082969, 1e-6);
    }
}

// The bending energy of the square is q q' / (16 ln 2) for sides of 2, and falls with the square
// of the size in the plane.
TEST(ThinPlateSpline, BendingEnergyOfTheSquare) {
    const Points square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const double q[] = {1, -1, 1, -1};
    for (const double scale : {1.0, 10.0}) {
        const std::vector<double> energy =
            ThinPlateSpline::forReference(placed(square, scale, {}), 2)->bendingEnergyMatrix();
        ASSERT_EQ(energy.size(), 16U);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                EXPECT_NEAR(energy[static_cast<std::size_t>(i * 4 + j)],
                            q[i] * q[j] / (16 * std::log(2.0) * scale * scale), 1e-12);
            }
        }
    }
}

// In space the spline carries an affine map exactly, bends nothing for it, and meets every target.
TEST(ThinPlateSpline, CarriesAnAffineMapExactlyInSpace) {
    const Points reference = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0.3, 0.8, 0.2}};
    const auto affine = [](const Landmark& p) {
        return Landmark{2 + p.x - 0.5 * p.y + 0.2 * p.z, -1 + 0.3 * p.x + 1.5 * p.y, 4 + 0.7 * p.z - p.x};
    };
    Points target;
    for (const Landmark& p : reference) {
        target.push_back(affine(p));
    }
    const std::optional<ThinPlateSpline> spline = ThinPlateSpline::forReference(reference, 3);
    ASSERT_TRUE(spline);
    const SplineWarp warp = spline->warpOnto(target);
    for (const Landmark& point : {Landmark{0.5, 0.5, 0.5}, Landmark{-2, 3, 7}, Landmark{1, 0, 0}}) {
        expectNear(spline->map(warp, point), affine(point), 1e-9);
    }
    for (const Landmark& weight : warp.weights) {
        expectNear(weight, {}, 1e-9);
    }
    // A target that moves one landmark off the affine map bends, and still meets every landmark.
    target[5].z += 0.5;
    const SplineWarp bent = spline->warpOnto(target);
    for (std::size_t i = 0; i < reference.size(); ++i) {
        expectNear(spline->map(bent, reference[i]), target[i], 1e-9);
    }
    const std::vector<double> energy = spline->bendingEnergyMatrix();
    double bending = 0.0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        for (std::size_t j = 0; j < reference.size(); ++j) {
            bending += target[i].z * energy[i * reference.size() + j] * target[j].z;
        }
    }
    EXPECT_GT(bending, 1e-3);
}

TEST(ThinPlateSpline, RefusesReferencesThatCannotCarryASpline) {
    const struct {
        std::string name;
        Points reference;
        int dimensions;
    } cases[] = {
        {"too few in the plane", {{0, 0, 0}, {1, 0, 0}}, 2},
        {"on one line", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}}, 2},
        {"two at one point", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}}, 2},
        {"all at one point", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, 2},
        {"too few in space", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 3},
        {"on one plane", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {2, 5, 1}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ThinPlateSpline::forReference(c.reference, c.dimensions));
    }
}

// Pivoting: the first column's top entry is zero; two right-hand sides are solved at once.
TEST(LuFactorisation, SolvesWithPivotingForSeveralRightHandSides) {
    const std::optional<LuFactorisation> lu = LuFactorisation::of({0, 2, 1, 1, 1, 1, 2, 1, 3}, 3);
    ASSERT_TRUE(lu);
    // Solutions (1, 2, 3) and (-1, 0, 4).
    std::vector<double> values = {7, 4, 6, 3, 13, 10};
    lu->solve(values, 2);
    const double expected[] = {1, -1, 2, 0, 3, 4};
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_NEAR(values[i], expected[i], 1e-12);
    }
    EXPECT_FALSE(LuFactorisation::of({1, 2, 2, 4}, 2));
}

} // namespace
} // namespace vorlan
