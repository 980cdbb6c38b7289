// tpsDig's CURVES= blocks with --curves: read, resampled evenly and appended as semilandmarks.
#include "data/curve_resampling.h"
#include "data/tps_reader.h"

#include "core/error_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace vorlan {
namespace {

using testing::errorText;

// A record of two landmarks with the curves given as text after them.
std::string recordWithCurves(const std::string& id, const std::string& curves) {
    // The age is the last character of the id, so "A/1" gives AGE=1. An empty id cannot be passed:
    // size() - 1 would wrap round and substr would throw.
    return "LM=2\n0 0\n10 0\n" + curves + "ID=" + id + "\nAGE=" + id.substr(id.size() - 1) + "\n";
}

// A straight curve from (0, 0) to (0, 9) digitised with its points bunched towards the start.
const std::string kBunchedCurve = "CURVES=1\nPOINTS=5\n0 0\n0 0.1\n0 0.5\n0 2\n0 9\n";

// The same curve text goes into four records with ids A/1 to D/4 and ages 1 to 4, so a refusal
// that depends on the curve's own content is reported for specimen 0.
std::string fourSpecies(const std::string& curves) {
    return recordWithCurves("A/1", curves) + recordWithCurves("B/2", curves) +
           recordWithCurves("C/3", curves) + recordWithCurves("D/4", curves);
}

// A curvePoints of 0 stands for a run without --curves: the same text then gives its landmarks and
// no semilandmarks.
Dataset readWithCurves(const std::string& content, int curvePoints) {
    RunSettings settings;
    settings.curvePoints = curvePoints;
    std::istringstream in(content);
    return readDataFile(in, "test.tps", settings);
}

// The curve is 9 long and 4 points leave 3 gaps, so the points fall at y = 0, 3, 6 and 9 wherever
// the digitised ones were bunched. They are numbered 2 to 5, straight after the two landmarks.
// Once they are made, the digitised points are no longer kept in the dataset.
TEST(CurveReading, ResamplesEachCurveEvenlyAlongItsLengthAfterTheLandmarks) {
    const Dataset data = readWithCurves(fourSpecies(kBunchedCurve), 4);
    ASSERT_EQ(data.landmarkCount, 6);
    EXPECT_EQ(data.curves.fixedLandmarkCount, 2);
    ASSERT_EQ(data.curves.curves.size(), 1U);
    EXPECT_EQ(data.curves.curves[0].landmarks, (std::vector<int>{2, 3, 4, 5}));
    for (int l = 0; l < 4; ++l) {
        EXPECT_NEAR(data.shapes[2][static_cast<std::size_t>(2 + l)].y, 3.0 * l, 1e-12) << "point " << l;
        EXPECT_EQ(data.shapes[2][static_cast<std::size_t>(2 + l)].x, 0.0);
    }
    EXPECT_EQ(data.shapes[0][1].x, 10.0); // the landmarks stay as read
    EXPECT_TRUE(data.curves.digitised.empty());
}

TEST(CurveReading, WithoutTheOptionCurvesArePassedByAsBefore) {
    const Dataset data = readWithCurves(fourSpecies(kBunchedCurve), 0);
    EXPECT_EQ(data.landmarkCount, 2);
    EXPECT_FALSE(data.curves.hasSemilandmarks());
}

TEST(CurveReading, ALostPointIsLeftOutAndAMissingOneMakesTheCurvesSemilandmarksMissing) {
    // The "nan nan" point is dropped while the file is read, which leaves y = 0, 3 and 6. Three
    // points over that length of 6 fall 3 apart, so landmark 3, the second semilandmark, lies at y
    // = 3.
    const std::string withLost = "CURVES=1\nPOINTS=4\n0 0\nnan nan\n0 3\n0 6\n";
    const Dataset data = readWithCurves(fourSpecies(withLost), 3);
    EXPECT_NEAR(data.shapes[0][3].y, 3.0, 1e-12);

    // Handed straight to resampleCurves, a NaN point is not dropped but counts as missing. The
    // layout asks for two semilandmarks after the single landmark, so landmarks 1 and 2 are both
    // marked and their coordinates are held at 0.
    std::vector<Landmark> points{{0, 0, 0}, {std::nan(""), 0, 0}, {0, 3, 0}};
    Dataset missing;
    missing.landmarkCount = 1;
    missing.shapes.resize(1, 1);
    missing.curves.digitised = {{points}};
    missing.curves.layouts = {{-1, -1, 2}};
    resampleCurves(missing);
    ASSERT_EQ(missing.missingLandmarks.size(), 2U);
    EXPECT_EQ(missing.missingLandmarks[0].landmark, 1);
    EXPECT_EQ(missing.shapes[0][2].x, 0.0);
}

TEST(CurveReading, WithMissingCodesACurveWithAMissingPointOrEndGivesMissingSemilandmarks) {
    // Record B's curve holds a 9999 point; in record C the curve's fixed end, landmark 1, is missing.
    const std::string coded = "CURVES=1\nPOINTS=3\n0 0\n9999 9999\n0 6\n";
    RunSettings settings;
    settings.curvePoints = 2;
    settings.missingMark = MissingMark::Code;
    settings.missingCode = 9999;
    // Record B is specimen 1. Its one coded point leaves the path of the curve unknown, so both
    // semilandmarks, 2 and 3, are marked, while its two landmarks and the other three records stay
    // unmarked.
    std::istringstream in(recordWithCurves("A/1", kBunchedCurve) + recordWithCurves("B/2", coded) +
                          recordWithCurves("C/3", kBunchedCurve) + recordWithCurves("D/4", kBunchedCurve));
    const Dataset data = readDataFile(in, "test.tps", settings);
    ASSERT_EQ(data.missingLandmarks.size(), 2U);
    EXPECT_EQ(data.missingLandmarks[0].specimen, 1);
    EXPECT_EQ(data.missingLandmarks[0].landmark, 2);
    EXPECT_EQ(data.missingLandmarks[1].landmark, 3);
    EXPECT_EQ(data.shapes[1][2].x, 0.0); // held at 0, as the landmarks marked missing are

    // NA in place of a curve point, as in place of a landmark's coordinate, marks it missing; without
    // --curves such a curve is passed by.
    const std::string withNa = "CURVES=1\nPOINTS=3\n0 0\nNA NA\n0 6\n";
    std::istringstream na(fourSpecies(withNa));
    // Four records with two semilandmarks each, all of them missing, give 8 marks.
    EXPECT_EQ(readDataFile(na, "test.tps", settings).missingLandmarks.size(), 8U);
    settings.curvePoints = 0;
    std::istringstream passedBy(fourSpecies(withNa));
    EXPECT_EQ(readDataFile(passedBy, "test.tps", settings).landmarkCount, 2);

    // The dataset is built by hand so that a landmark at the end of a curve is missing while the
    // curve's own points are whole. The layout {0, 1, 2} ties the curve to landmarks 0 and 1 and
    // asks for two semilandmarks. Specimen 1 lacks landmark 1, so its semilandmarks 2 and 3 are
    // added after the mark already there; specimen 0 has both ends and gets finite coordinates.
    Dataset between;
    between.landmarkCount = 2;
    between.specimensRead = 2;
    between.shapes.resize(2, 2);
    between.shapes[0][1] = Landmark{4, 0, 0};
    between.missingLandmarks = {{1, 1}};
    const DigitisedCurve points{{1, 1, 0}, {3, 1, 0}};
    between.curves.digitised = {{points}, {points}};
    between.curves.layouts = {{0, 1, 2}};
    resampleCurves(between);
    ASSERT_EQ(between.missingLandmarks.size(), 3U);
    EXPECT_EQ(between.missingLandmarks[1].specimen, 1);
    EXPECT_EQ(between.missingLandmarks[1].landmark, 2);
    EXPECT_EQ(between.missingLandmarks[2].landmark, 3);
    EXPECT_TRUE(std::isfinite(between.shapes[0][2].x));
}

TEST(CurveReading, RecordsWithOtherCurvesOrCurvesTooShortAreRefusedByRecordAndCurve) {
    struct Case {
        const char* name;
        std::string content;
        const char* message;
    };
    // Two curves against the single one of specimen 0, whose count the later records are measured
    // by.
    const std::string twoCurves = "CURVES=2\nPOINTS=2\n0 0\n1 1\nPOINTS=2\n2 2\n3 3\n";
    const std::vector<Case> cases = {
        {"another number of curves",
         recordWithCurves("A/1", kBunchedCurve) + recordWithCurves("B/2", twoCurves) +
             recordWithCurves("C/3", kBunchedCurve) + recordWithCurves("D/4", kBunchedCurve),
         "\nError! Specimen 1 (B/2) has 2 curves and specimen 0 has 1: with --curves every record needs the "
         "same curves, in the same order"},
        {"no curves in a record",
         recordWithCurves("A/1", kBunchedCurve) + recordWithCurves("B/2", "") +
             recordWithCurves("C/3", kBunchedCurve) + recordWithCurves("D/4", kBunchedCurve),
         "\nError! Specimen 1 (B/2) has 0 curves and specimen 0 has 1: with --curves every record needs the "
         "same curves, in the same order"},
        {"a curve of one usable point", fourSpecies("CURVES=1\nPOINTS=2\n0 0\nnan nan\n"),
         "\nError! Specimen 0 (A/1): curve 0 has 1 points that can be used; --curves needs at least 2 to "
         "resample it"},
        {"no curves at all", fourSpecies(""),
         "\nError. --curves: the records of test.tps have no CURVES= blocks to resample"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorText([&] { readWithCurves(c.content, 5); }), c.message);
    }
    EXPECT_EQ(errorText([&] { readWithCurves(fourSpecies("CURVES=1\nPOINTS=2\n0 0\n1\n"), 5); }),
              "\nError! Specimen 0: point 1 of curve 0 has fewer than 2 coordinates (line 7)"
              "\n Error reading the data, approx. line 7 ");
}

TEST(CurveReading, PointsAreSpacedByLengthAlongBendsAndKeepTheEnds) {
    // An L: 3 along x, then 3 along y; 7 points fall 1 apart along it, the corner among them.
    const std::vector<Landmark> corner{{0, 0, 0}, {3, 0, 0}, {3, 3, 0}};
    // The length is 6 and 7 points leave 6 gaps of 1. Point 3 therefore falls exactly on the
    // corner, and the spacing carries on round it instead of cutting across.
    const std::vector<Landmark> points = resampleEvenly(corner, 7);
    ASSERT_EQ(points.size(), 7U);
    const std::vector<Landmark> expected{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0},
                                         {3, 1, 0}, {3, 2, 0}, {3, 3, 0}};
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-12) << i;
    }
    // A curve whose points coincide has length 0, so there is no length to share out. The points
    // must still come back at that place; a NaN from dividing by the length would fail the
    // comparison.
    const std::vector<Landmark> onePlace{{2, 2, 2}, {2, 2, 2}};
    for (const Landmark& p : resampleEvenly(onePlace, 3)) {
        EXPECT_EQ(p.x, 2.0);
    }
}

} // namespace
} // namespace vorlan
