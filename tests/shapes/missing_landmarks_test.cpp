/*
 * Builds small data sets in memory, marks some landmarks as missing and checks what the estimation
 * does with them. dataOf turns plain records and a list of gaps into a Dataset, which
 * estimateMissingLandmarks then changes in place and describes in its report. The tests compare
 * the filled-in coordinates with known ones, look at the choice of reference specimens on its own,
 * and match refusals and the drop note word for word. Since a run alters its Dataset, each test or
 * case builds a new one.
 */
#include "shapes/missing_landmarks.h"

#include "core/error_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace vorlan {
namespace {

using testing::errorText;
using Points = std::vector<Landmark>;

// One specimen before it enters a Dataset; its place in the list becomes its specimen number. The
// first record's shape sets the landmark count for all, so no later shape may be longer.
struct Record {
    int species;
    double age;
    Points shape;
};

// A data set of the records as a reader leaves it, species named A, B, ...
Dataset dataOf(const std::vector<Record>& records, int dimensionCount,
               const std::vector<MissingLandmark>& gaps) {
    Dataset data;
    data.dimensionCount = dimensionCount;
    data.landmarkCount = static_cast<int>(records.front().shape.size());
    data.specimensRead = static_cast<int>(records.size());
    data.configurationCount = data.specimensRead;
    data.shapes.resize(data.specimensRead, data.landmarkCount);
    for (int i = 0; i < data.specimensRead; ++i) {
        const Record& r = records[static_cast<std::size_t>(i)];
        Specimen specimen;
        specimen.specimenNumber = i;
        specimen.speciesIndex = r.species;
        // Species 0 becomes "A" and 1 becomes "B", the names the expected messages contain; an
        // index above 25 would no longer give a capital letter.
        specimen.speciesName = std::string(1, static_cast<char>('A' + r.species));
        specimen.age = r.age;
        data.specimens.push_back(specimen);
        std::copy(r.shape.begin(), r.shape.end(), data.shapes[i].begin());
    }
    // The gaps are cleared after the copy, so the true coordinates a record carries cannot reach
    // the estimate; the list of gaps alone tells a cleared landmark from a real one at the origin.
    for (const MissingLandmark& gap : gaps) {
        data.shapes[gap.specimen][static_cast<std::size_t>(gap.landmark)] = Landmark{};
    }
    data.missingLandmarks = gaps;
    return data;
}

Points affineImage(const Points& points, int dimensionCount) {
    Points image;
    for (const Landmark& p : points) {
        // Scales and shears as well as moves, so turning and resizing alone could not reproduce
        // it. In the plane landmark 1 of kPlane, (4, 0), goes to (11, 1).
        image.push_back({3 + 2 * p.x + 0.7 * p.y, -1 + 0.5 * p.x + 1.5 * p.y + p.z * 0.2,
                         dimensionCount == 3 ? 1 + 1.5 * p.z - 0.2 * p.y : 0.0});
    }
    return image;
}

const Points kPlane = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {2, 1, 0}, {1, 2.5, 0}};
const Points kSpace = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {2, 1, 2}, {1, 2.5, 1}, {3, 1, 3}};

// A specimen that is an affine image of its reference has its missing landmarks where that map
// puts them: a thin-plate spline carries affine maps exactly, in the plane and in space.
TEST(MissingLandmarks, TheSplineCarriesAnAffineImageExactly) {
    for (const auto& [base, D] : {std::pair{kPlane, 2}, std::pair{kSpace, 3}}) {
        SCOPED_TRACE(D);
        const Points warped = affineImage(base, D);
        // Every complete specimen has the base shape, so the reference is the base whichever of
        // them are averaged. Specimen 2 is the warped one and lacks landmarks 1 and 4.
        Dataset data =
            dataOf({{0, 1, base}, {0, 2, base}, {0, 1.5, warped}, {1, 1, base}}, D, {{2, 1}, {2, 4}});
        const MissingLandmarkReport report =
            estimateMissingLandmarks(data, MissingEstimation::ThinPlateSpline);
        // Two gaps in one specimen make a single entry that lists both landmarks.
        ASSERT_EQ(report.estimated.size(), 1U);
        EXPECT_EQ(report.estimated[0].landmarks, (std::vector<int>{1, 4}));
        for (const int l : {1, 4}) {
            EXPECT_NEAR(data.shapes[2][static_cast<std::size_t>(l)].x, warped[static_cast<std::size_t>(l)].x,
                        1e-9);
            EXPECT_NEAR(data.shapes[2][static_cast<std::size_t>(l)].y, warped[static_cast<std::size_t>(l)].y,
                        1e-9);
            EXPECT_NEAR(data.shapes[2][static_cast<std::size_t>(l)].z, warped[static_cast<std::size_t>(l)].z,
                        1e-9);
        }
        EXPECT_TRUE(data.missingLandmarks.empty());
    }
}

// Shapes that change along one direction with age: the regression on the complete specimens finds
// the missing landmark from the others, whatever the specimen's position, turn and size; its
// present landmarks keep their coordinates.
TEST(MissingLandmarks, TheRegressionFollowsHowTheLandmarksVaryTogether) {
    // One number, t, drives landmarks 2 and 4 together, so the position of landmark 2 is enough to
    // tell where landmark 4 belongs.
    const auto grown = [](double t) {
        Points shape = kPlane;
        shape[2].x += t;
        shape[4].x += 0.5 * t;
        shape[4].y -= 0.3 * t;
        return shape;
    };
    std::vector<Record> records;
    // t runs from 0 to 1 in steps of 0.2, so the target's 0.5 lies within the range but matches no
    // complete specimen.
    for (int i = 0; i < 6; ++i) {
        records.push_back({0, static_cast<double>(i), grown(0.2 * i)});
    }
    // The target: grown(0.5), turned by 90 degrees, doubled and moved.
    Points target;
    for (const Landmark& p : grown(0.5)) {
        // Landmark 4 of grown(0.5) is (2.25, 0.85), which lands at (8.3, 9.5): the value the
        // estimate has to reach.
        target.push_back({10 - 2 * p.y, 5 + 2 * p.x, 0});
    }
    records.push_back({0, 2.5, target});
    records.push_back({1, 1, kPlane});
    Dataset data = dataOf(records, 2, {{6, 4}});
    estimateMissingLandmarks(data, MissingEstimation::Regression);
    EXPECT_NEAR(data.shapes[6][4].x, target[4].x, 1e-3);
    EXPECT_NEAR(data.shapes[6][4].y, target[4].y, 1e-3);
    // Compared exactly, not within a tolerance: a present landmark must not pick up even rounding
    // error from the estimation.
    EXPECT_EQ(data.shapes[6][2].x, target[2].x);
}

// The spline's reference is the mean of the complete specimens of the species in the nearest age stage.
TEST(MissingLandmarks, TheReferenceComesFromTheNearestStageOfTheSpecies) {
    // Specimen 3, aged 45, has the gap. The expected text fits eight stages of 10 over ages 0 to
    // 80: 45 is in stage 5, 60 in stage 7, while 10 and 80 are each three stages away.
    Dataset data = dataOf(
        {{0, 0, kPlane}, {0, 10, kPlane}, {0, 60, kPlane}, {0, 45, kPlane}, {0, 80, kPlane}, {1, 0, kPlane}},
        2, {{3, 1}});
    const ReferenceSpecimens reference = nearestCompleteSpecimens(data, 3);
    EXPECT_EQ(reference.records, (std::vector<int>{2}));
    EXPECT_EQ(reference.description,
              "the mean of the 1 complete specimen of A in the age stage nearest its own "
              "(5 of 8) that has any, 2 stages away");
    // Specimen 5 is complete and the only one of B, so it serves as its own reference and no stage
    // is mentioned.
    EXPECT_EQ(nearestCompleteSpecimens(data, 5).description, "the mean of the 1 complete specimen of B");
}

TEST(MissingLandmarks, RefusesWhatCannotBeEstimated) {
    const std::vector<Record> plane = {{0, 1, kPlane}, {0, 2, kPlane}, {1, 1, kPlane}};
    // Six landmarks rather than seven, so that three gaps leave three present, one short of the
    // four a spline in space needs, yet are exactly half and not refused as more than half.
    const Points six(kSpace.begin(), kSpace.begin() + 6);
    const std::vector<Record> space = {{0, 1, six}, {0, 2, six}, {1, 1, six}};
    // The gaps are chosen so that each case meets its own refusal. In the last one, no specimen
    // lacks more than 2 of 6 landmarks, but together they lose 0 to 3, which leaves only 4 and 5.
    const struct {
        std::string name;
        std::vector<Record> records;
        int dimensions;
        std::vector<MissingLandmark> gaps;
        MissingEstimation method;
        std::string message;
    } cases[] = {
        {"more than half",
         plane,
         2,
         {{1, 0}, {1, 1}, {1, 2}, {1, 3}},
         MissingEstimation::ThinPlateSpline,
         "\nError. --missing: specimen 1 (A) has 4 of its 6 landmarks missing: more than half of them cannot "
         "be "
         "estimated"},
        {"too few for a spline in space",
         space,
         3,
         {{2, 0}, {2, 1}, {2, 2}},
         MissingEstimation::Drop,
         "\nError. --missing: specimen 2 (B) has 3 landmarks present: a thin-plate spline needs at least 4"},
        {"missing everywhere",
         plane,
         2,
         {{0, 5}, {1, 5}, {2, 5}},
         MissingEstimation::Regression,
         "\nError. --missing: landmark 5 is missing in every specimen: there is nothing to estimate it from "
         "(--estimate drop leaves it out)"},
        {"drop leaves too few",
         plane,
         2,
         {{0, 0}, {0, 1}, {1, 2}, {1, 3}},
         MissingEstimation::Drop,
         "\nError. --estimate drop: 2 landmarks are present in every specimen; the analysis needs at least "
         "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dataset data = dataOf(c.records, c.dimensions, c.gaps);
        EXPECT_EQ(errorText([&] { estimateMissingLandmarks(data, c.method); }), c.message);
    }
}

TEST(MissingLandmarks, DropLeavesOutTheLandmarksMissingAnywhere) {
    // Landmark 1 is missing in two specimens but is reported once, and the dropped list is in
    // ascending order although the gaps are not.
    Dataset data = dataOf({{0, 1, kPlane}, {0, 2, kPlane}, {1, 1, kPlane}}, 2, {{0, 1}, {2, 4}, {2, 1}});
    const MissingLandmarkReport report = estimateMissingLandmarks(data, MissingEstimation::Drop);
    EXPECT_EQ(report.dropped, (std::vector<int>{1, 4}));
    ASSERT_EQ(data.landmarkCount, 4);
    // Specimen 1 had no gaps but loses the same landmarks. Those left close up in order: old 0, 2,
    // 3, 5 become 0, 1, 2, 3, so new landmark 3 has the y of old 5, 2.5.
    EXPECT_EQ(data.shapes[1][1].x, kPlane[2].x);
    EXPECT_EQ(data.shapes[1][3].y, kPlane[5].y);
    EXPECT_EQ(missingLandmarkNote(report),
              "Note: landmarks 1, 4 (counted from 0) are missing in some specimen and "
              "were left out of every specimen (--estimate drop): 4 of 6 landmarks "
              "remain\n");
}

} // namespace
} // namespace vorlan
