#include "shapes/semilandmark_sliding.h"

#include "shapes/positive_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace vorlan {
namespace {

using Points = std::vector<Landmark>;

constexpr double kPi = std::numbers::pi;

// Specimens of one table of configurations, with the curves that run through their landmarks.
Dataset specimensWithCurves(const std::vector<Points>& configurations, int fixedCount,
                            std::vector<SemilandmarkCurve> curves) {
    Dataset data;
    data.landmarkCount = static_cast<int>(configurations.front().size());
    data.dimensionCount = 2;
    data.specimensRead = static_cast<int>(configurations.size());
    data.configurationCount = data.specimensRead;
    data.shapes.resize(data.specimensRead, data.landmarkCount);
    for (int i = 0; i < data.specimensRead; ++i) {
        Specimen& specimen = data.specimens.emplace_back();
        specimen.speciesName = "S";
        specimen.specimenNumber = i;
        const Points& points = configurations[static_cast<std::size_t>(i)];
        std::copy(points.begin(), points.end(), data.shapes[i].begin());
    }
    data.curves.fixedLandmarkCount = fixedCount;
    data.curves.curves = std::move(curves);
    return data;
}

Landmark onCircle(double angle) {
    return {std::cos(angle), std::sin(angle), 0.0};
}

// Four fixed landmarks on the unit circle (at 0, 90, 180 and 270 degrees, a little off it so the
// spline has a shape to bend) and `points` semilandmarks on the upper half between the first and
// the third, at the angles `spacing` gives for shares 0 to 1 of the half.
Points circleWithSemilandmarks(int points, double (*spacing)(double), double squash) {
    Points shape{{1.0, 0.0, 0.0}, {0.0, squash, 0.0}, {-1.0, 0.0, 0.0}, {0.0, -1.1, 0.0}};
    for (int i = 1; i <= points; ++i) {
        const Landmark p = onCircle(kPi * spacing(static_cast<double>(i) / (points + 1)));
        shape.push_back({p.x, p.y * squash, 0.0});
    }
    return shape;
}

double even(double share) {
    return share;
}

double bunchedAtTheStart(double share) {
    return share * share;
}

SemilandmarkCurve upperHalf(int points) {
    SemilandmarkCurve curve{{0}};
    for (int i = 0; i < points; ++i) {
        curve.landmarks.push_back(4 + i);
    }
    curve.landmarks.push_back(2);
    return curve;
}

// The angle, from 0 to pi, of each semilandmark about the circle's centre, halfway between the
// curve's ends.
std::vector<double> semilandmarkAngles(ConstConfiguration shape, int points) {
    const Landmark centre{(shape[0].x + shape[2].x) / 2, (shape[0].y + shape[2].y) / 2, 0.0};
    const double base = std::atan2(shape[0].y - centre.y, shape[0].x - centre.x);
    std::vector<double> angles;
    for (int i = 0; i < points; ++i) {
        const Landmark& p = shape[static_cast<std::size_t>(4 + i)];
        double angle = std::atan2(p.y - centre.y, p.x - centre.x) - base;
        while (angle < 0.0) {
            angle += 2 * kPi;
        }
        angles.push_back(angle);
    }
    return angles;
}

// The gaps between consecutive points along the half circle, its ends included.
std::vector<double> gapsAlong(const std::vector<double>& angles) {
    std::vector<double> gaps;
    double last = 0.0;
    for (const double angle : angles) {
        gaps.push_back(angle - last);
        last = angle;
    }
    gaps.push_back(kPi - last);
    return gaps;
}

// Seven specimens with their semilandmarks evenly spread along a half circle and one with them
// bunched at the start: sliding spreads the eighth's evenly, as the others' are.
TEST(SemilandmarkSliding, PointsBunchedAtOneEndOfACurveComeOutEvenlySpreadAlongTheCircle) {
    constexpr int kPoints = 19;
    for (const SlideCriterion criterion :
         {SlideCriterion::BendingEnergy, SlideCriterion::ProcrustesDistance}) {
        SCOPED_TRACE(criterion == SlideCriterion::BendingEnergy ? "bending energy" : "Procrustes distance");
        std::vector<Points> shapes;
        for (const double squash : {0.9, 0.93, 0.96, 1.0, 1.03, 1.06, 1.1}) {
            shapes.push_back(circleWithSemilandmarks(kPoints, even, squash));
        }
        shapes.push_back(circleWithSemilandmarks(kPoints, bunchedAtTheStart, 1.0));
        Dataset data = specimensWithCurves(shapes, 4, {upperHalf(kPoints)});
        const SlidingResult result = superimposeAndSlide(data, Alignment::Shape, criterion, 2);

        const std::vector<double> before = gapsAlong(semilandmarkAngles(shapes.back(), kPoints));
        EXPECT_GT(*std::max_element(before.begin(), before.end()),
                  10 * *std::min_element(before.begin(), before.end()));
        const std::vector<double> angles = semilandmarkAngles(data.shapes[7], kPoints);
        const std::vector<double> evenSpecimen = semilandmarkAngles(data.shapes[3], kPoints);
        for (int i = 0; i < kPoints; ++i) {
            const auto at = static_cast<std::size_t>(i);
            EXPECT_NEAR(angles[at], evenSpecimen[at], 0.01) << "point " << i;
        }
        if (criterion == SlideCriterion::BendingEnergy) {
            for (const double gap : gapsAlong(angles)) {
                EXPECT_NEAR(gap, kPi / (kPoints + 1), 0.25 * kPi / (kPoints + 1));
            }
            EXPECT_LT(result.energyAfter, result.energyBefore);
            EXPECT_TRUE(result.settled);
        }
    }
}

// Three species' worth of curves of differing spacing and shape, each specimen moved, turned and
// scaled its own way: the slid, superimposed specimens must lie the same distances apart whatever
// the specimens' placement.
TEST(SemilandmarkSliding, TheResultDoesNotDependOnThePositionRotationOrScaleOfTheSpecimens) {
    constexpr int kPoints = 7;
    std::vector<Points> shapes;
    for (int i = 0; i < 6; ++i) {
        shapes.push_back(
            circleWithSemilandmarks(kPoints, i % 2 == 0 ? even : bunchedAtTheStart, 0.85 + 0.05 * i));
    }
    std::vector<Points> placed;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const double angle = 0.7 * static_cast<double>(i) + 0.3;
        const double scale = 0.5 + 3.0 * static_cast<double>(i);
        Points turned;
        for (const Landmark& p : shapes[i]) {
            turned.push_back(
                {scale * (p.x * std::cos(angle) - p.y * std::sin(angle)) + 40.0 * static_cast<double>(i),
                 scale * (p.x * std::sin(angle) + p.y * std::cos(angle)) - 7.0, 0.0});
        }
        placed.push_back(turned);
    }
    Dataset asGiven = specimensWithCurves(shapes, 4, {upperHalf(kPoints)});
    Dataset asPlaced = specimensWithCurves(placed, 4, {upperHalf(kPoints)});
    superimposeAndSlide(asGiven, Alignment::Shape, SlideCriterion::BendingEnergy, 1);
    superimposeAndSlide(asPlaced, Alignment::Shape, SlideCriterion::BendingEnergy, 3);
    for (int i = 0; i < asGiven.specimensRead; ++i) {
        for (int j = 0; j < i; ++j) {
            double given = 0.0;
            double fromPlaced = 0.0;
            for (int l = 0; l < asGiven.landmarkCount; ++l) {
                const auto at = static_cast<std::size_t>(l);
                given += std::hypot(asGiven.shapes[i][at].x - asGiven.shapes[j][at].x,
                                    asGiven.shapes[i][at].y - asGiven.shapes[j][at].y);
                fromPlaced += std::hypot(asPlaced.shapes[i][at].x - asPlaced.shapes[j][at].x,
                                         asPlaced.shapes[i][at].y - asPlaced.shapes[j][at].y);
            }
            EXPECT_NEAR(given, fromPlaced, 1e-7) << "specimens " << i << " and " << j;
        }
    }
}

TEST(SemilandmarkSliding, ACurveThatStartsOnAFixedLandmarkSlidesAsIfThePointWereOne) {
    // tpsDig's curves often begin on a landmark: the repeated point must not make the spline singular.
    constexpr int kPoints = 5;
    std::vector<Points> shapes;
    for (const double squash : {0.9, 1.0, 1.1, 1.2}) {
        Points shape = circleWithSemilandmarks(kPoints, even, squash);
        shape.insert(shape.begin() + 4, shape[0]); // the curve's own first point, on landmark 0
        shapes.push_back(shape);
    }
    SemilandmarkCurve curve{{4}};
    for (int i = 0; i < kPoints; ++i) {
        curve.landmarks.push_back(5 + i);
    }
    curve.landmarks.push_back(2);
    Dataset data = specimensWithCurves(shapes, 4, {curve});
    const SlidingResult result =
        superimposeAndSlide(data, Alignment::Shape, SlideCriterion::BendingEnergy, 1);
    EXPECT_LE(result.energyAfter, result.energyBefore);
    EXPECT_TRUE(std::isfinite(data.shapes[0][5].x));
}

TEST(PositiveSystem, SolvesAndLeavesASingularDirectionAlone) {
    // [4 2 0; 2 3 0; 0 0 0] x = [2 3 0]: x = (0, 1) in the first two unknowns, 0 in the third.
    std::vector<double> matrix{4, 2, 0, 2, 3, 0, 0, 0, 0};
    std::vector<double> values{2, 3, 0};
    solvePositiveSystem(matrix, 3, values);
    EXPECT_NEAR(values[0], 0.0, 1e-15);
    EXPECT_NEAR(values[1], 1.0, 1e-15);
    EXPECT_EQ(values[2], 0.0);
}

} // namespace
} // namespace vorlan
