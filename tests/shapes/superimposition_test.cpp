#include "shapes/superimposition.h"

#include "common/fixture_files.h"
#include "core/errors.h"
#include "data/tps_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace vorlan {
namespace {

using Points = std::vector<Landmark>;

// Specimens of one shape table, each its own species, as a data reader leaves them.
Dataset specimensOf(const std::vector<Points>& configurations, int dimensionCount) {
    Dataset data;
    data.landmarkCount = static_cast<int>(configurations.front().size());
    data.dimensionCount = dimensionCount;
    data.specimensRead = static_cast<int>(configurations.size());
    data.configurationCount = data.specimensRead;
    data.shapes.resize(data.specimensRead, data.landmarkCount);
    for (int i = 0; i < data.specimensRead; ++i) {
        Specimen specimen;
        specimen.specimenNumber = i;
        specimen.speciesName = "S" + std::to_string(i);
        data.specimens.push_back(specimen);
        const Points& points = configurations[static_cast<std::size_t>(i)];
        std::copy(points.begin(), points.end(), data.shapes[i].begin());
    }
    return data;
}

// `points` turned by `angle` about `axis` (a unit vector), scaled and moved.
Points moved(const Points& points, std::array<double, 3> axis, double angle, double scale, Landmark shift) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const auto [ux, uy, uz] = axis;
    Points result;
    for (const Landmark& p : points) {
        const double dot = ux * p.x + uy * p.y + uz * p.z;
        // Rodrigues' formula: p cos + (u x p) sin + u (u . p)(1 - cos).
        const Landmark turned{p.x * c + (uy * p.z - uz * p.y) * s + ux * dot * (1 - c),
                              p.y * c + (uz * p.x - ux * p.z) * s + uy * dot * (1 - c),
                              p.z * c + (ux * p.y - uy * p.x) * s + uz * dot * (1 - c)};
        result.push_back(
            {turned.x * scale + shift.x, turned.y * scale + shift.y, turned.z * scale + shift.z});
    }
    return result;
}

Points scaledAboutOrigin(const Points& points, double scale) {
    return moved(points, {0, 0, 1}, 0.0, scale, {});
}

void expectConfiguration(ConstConfiguration actual, const Points& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t l = 0; l < expected.size(); ++l) {
        SCOPED_TRACE("landmark " + std::to_string(l));
        EXPECT_NEAR(actual[l].x, expected[l].x, 1e-12);
        EXPECT_NEAR(actual[l].y, expected[l].y, 1e-12);
        EXPECT_NEAR(actual[l].z, expected[l].z, 1e-12);
    }
}

// The signed area (2D, shoelace) or the signed volume of the first three edges from landmark 0
// (3D): its sign tells a configuration from its mirror image.
double handedness(ConstConfiguration c, int dimensionCount) {
    if (dimensionCount == 2) {
        double area = 0.0;
        for (std::size_t l = 0; l < c.size(); ++l) {
            const Landmark& a = c[l];
            const Landmark& b = c[(l + 1) % c.size()];
            area += a.x * b.y - b.x * a.y;
        }
        return area;
    }
    const Landmark u{c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z};
    const Landmark v{c[2].x - c[0].x, c[2].y - c[0].y, c[2].z - c[0].z};
    const Landmark w{c[3].x - c[0].x, c[3].y - c[0].y, c[3].z - c[0].z};
    return u.x * (v.y * w.z - v.z * w.y) - u.y * (v.x * w.z - v.z * w.x) + u.z * (v.x * w.y - v.y * w.x);
}

// A square of side 2 (2D), and a square with a landmark above it (3D): copies of it turned,
// scaled by 3 and 0.5 and moved superimpose onto it exactly. Shape: every copy becomes the square
// centred at unit centroid size in the first specimen's orientation; form: the same at its own size.
TEST(Superimposition, LaysTurnedAndScaledCopiesOfASquareOntoOneAnother) {
    const double pi = std::numbers::pi;
    const Points square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const Points centredSquare = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    // The pyramid's centroid is (1, 1, 0.6): its landmarks from there.
    const Points pyramid = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 3}};
    Points centredPyramid;
    for (const Landmark& p : pyramid) {
        centredPyramid.push_back({p.x - 1, p.y - 1, p.z - 0.6});
    }
    struct Case {
        const char* name;
        int dimensionCount;
        Points original;
        Points centred;
        std::vector<Points> copies; // the original turned, scaled by 3 then 0.5, and moved
    };
    const double sqrt3 = std::sqrt(1.0 / 3.0);
    const Case cases[] = {
        {"square",
         2,
         square,
         centredSquare,
         {moved(square, {0, 0, 1}, pi / 6, 3.0, {5, -7, 0}), moved(square, {0, 0, 1}, pi, 0.5, {-2, 3, 0})}},
        {"pyramid",
         3,
         pyramid,
         centredPyramid,
         {moved(pyramid, {sqrt3, sqrt3, -sqrt3}, 1.2, 3.0, {5, -7, 11}),
          moved(pyramid, {0, 0, 1}, pi, 0.5, {-2, 3, 1})}},
    };
    for (const Case& c : cases) {
        for (const Alignment alignment : {Alignment::Shape, Alignment::Form}) {
            SCOPED_TRACE(std::string(c.name) + (alignment == Alignment::Shape ? " shape" : " form"));
            Dataset data = specimensOf({c.original, c.copies[0], c.copies[1]}, c.dimensionCount);
            const SuperimpositionResult result = superimposeSpecimens(data, alignment);
            EXPECT_TRUE(result.converged);
            double unitSize = 0.0;
            for (const Landmark& p : c.centred) {
                unitSize += p.x * p.x + p.y * p.y + p.z * p.z;
            }
            const double scales[] = {1.0, 3.0, 0.5};
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE("specimen " + std::to_string(i));
                const double scale = alignment == Alignment::Shape ? 1.0 / std::sqrt(unitSize) : scales[i];
                expectConfiguration(data.shapes[i], scaledAboutOrigin(c.centred, scale));
            }
        }
    }
}

// A mirror image is turned as close as a rotation can bring it, never reflected.
TEST(Superimposition, NeverReflects) {
    const Points triangle = {{0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {0, 0, 2}};
    Points mirrored;
    for (const Landmark& p : triangle) {
        mirrored.push_back({-p.x, p.y, p.z});
    }
    for (const int dimensionCount : {2, 3}) {
        SCOPED_TRACE(dimensionCount);
        Points original = triangle;
        Points mirror = mirrored;
        if (dimensionCount == 2) {
            original.pop_back();
            mirror.pop_back();
        }
        Dataset data = specimensOf({original, mirror, original}, dimensionCount);
        const Dataset asRead = data;
        superimposeSpecimens(data, Alignment::Shape);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GT(handedness(data.shapes[i], dimensionCount) *
                          handedness(asRead.shapes[i], dimensionCount),
                      0.0);
        }
    }
}

TEST(Superimposition, RefusesAShapeWithAllItsLandmarksAtOnePoint) {
    const Points point = {{1, 2, 0}, {1, 2, 0}, {1, 2, 0}};
    const Points triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Dataset data = specimensOf({triangle, point, triangle}, 2);
    try {
        superimposeSpecimens(data, Alignment::Shape);
        ADD_FAILURE() << "accepted";
    } catch (const RunError& error) {
        EXPECT_STREQ(error.what(), "\nError. Specimen 1 (S1) has all its landmarks at one point: it has no "
                                   "shape to scale to unit centroid size (--align shape)");
    }
    // As a form it is a point at the origin.
    data = specimensOf({triangle, point, triangle}, 2);
    superimposeSpecimens(data, Alignment::Form);
    expectConfiguration(data.shapes[1], {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
}

Dataset readTpsFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return readDataFile(file, path, RunSettings{});
}

double configurationDistance(ConstConfiguration a, ConstConfiguration b) {
    double sum = 0.0;
    for (std::size_t l = 0; l < a.size(); ++l) {
        sum += (a[l].x - b[l].x) * (a[l].x - b[l].x) + (a[l].y - b[l].y) * (a[l].y - b[l].y) +
               (a[l].z - b[l].z) * (a[l].z - b[l].z);
    }
    return std::sqrt(sum);
}

// The example's skulls as scanned, superimposed, lie from one another exactly as in the example,
// which an ordinary generalised Procrustes analysis aligned (to 8 decimals); every one has unit size.
TEST(Superimposition, GivesTheExampleItsDistancesFromTheRawScans) {
    Dataset raw = readTpsFile(testing::kRawExampleData);
    const Dataset aligned = readTpsFile(testing::kExampleData);
    ASSERT_EQ(raw.specimensRead, 58);
    ASSERT_EQ(aligned.specimensRead, 58);
    const SuperimpositionResult result = superimposeSpecimens(raw, Alignment::Shape);
    EXPECT_TRUE(result.converged);
    double largestDifference = 0.0;
    for (int i = 0; i < raw.specimensRead; ++i) {
        EXPECT_NEAR(centroidSize(raw.shapes[i], 3), 1.0, 1e-12);
        for (int j = i + 1; j < raw.specimensRead; ++j) {
            largestDifference = std::max(
                largestDifference, std::abs(configurationDistance(raw.shapes[i], raw.shapes[j]) -
                                            configurationDistance(aligned.shapes[i], aligned.shapes[j])));
        }
    }
    EXPECT_LT(largestDifference, 1e-6);
}

// Raw scans spread in position and size; the aligned example does not.
TEST(Superimposition, TellsRawScansFromSuperimposedData) {
    const PlacementSpread raw = measurePlacementSpread(readTpsFile(testing::kRawExampleData));
    EXPECT_TRUE(raw.centroidsSpread);
    EXPECT_TRUE(raw.sizesSpread);
    const PlacementSpread aligned = measurePlacementSpread(readTpsFile(testing::kExampleData));
    EXPECT_FALSE(aligned.centroidsSpread);
    EXPECT_FALSE(aligned.sizesSpread);
}

} // namespace
} // namespace vorlan
