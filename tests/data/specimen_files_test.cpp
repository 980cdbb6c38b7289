// One landmark file per specimen: the .pts, .fcsv and .mrk.json readers, the table of specimen
// files, the curves table, and the data set put together from them.
#include "data/curve_resampling.h"
#include "data/fcsv_reader.h"
#include "data/mrk_json_reader.h"
#include "data/pts_reader.h"
#include "data/specimen_table.h"

#include "core/error_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vorlan {
namespace {

using testing::errorText;

const std::string kPts = "Version 1.0\n"
                         "5\n"
                         "S.1 1.0 2.0 3.0\n"
                         "S.2 -2.029676e+01 1.533970e-01 4\n"
                         "C.1.1 0 0 0\n"
                         "C.1.2 1 0 0\n"
                         "S.3 9999 9999 9999\n";

TEST(PtsReader, ReadsFixedLandmarksInOrderAndCurvePointsByCurve) {
    const SpecimenPoints points = readPtsFile(kPts, "a.pts");
    ASSERT_EQ(points.landmarks.size(), 3U);
    // Compared exactly, without a tolerance: the text must be read to the same double that the
    // compiler makes of the literal.
    EXPECT_EQ(points.landmarks[1].x, -2.029676e+01);
    EXPECT_EQ(points.landmarks[1].y, 1.533970e-01);
    EXPECT_EQ(points.landmarks[2].z, 9999.0); // a missing-value code is a number to the reader
    EXPECT_EQ(points.landmarkLines, (std::vector<int>{3, 4, 7}));
    ASSERT_EQ(points.curves.size(), 1U);
    EXPECT_EQ(points.curves[0].size(), 2U);
    EXPECT_EQ(points.curves[0][1].x, 1.0);
}

TEST(PtsReader, WithMissingCodesNaAndAQuestionMarkStandForAMissingCoordinate) {
    const std::string text = "Version 1.0\n2\nS.1 NA NA NA\nS.2 ? 1 2\n";
    // The last argument switches the missing-value codes on. A point with one unknown coordinate
    // keeps the others: S.2 has NaN for x and still has 2.0 for z.
    const SpecimenPoints points = readPtsFile(text, "a.pts", true);
    EXPECT_TRUE(std::isnan(points.landmarks[0].x));
    EXPECT_TRUE(std::isnan(points.landmarks[1].x));
    EXPECT_EQ(points.landmarks[1].z, 2.0);
    // The same text without the switch is refused at its first NA. The complaint is about too few
    // coordinates, not about a bad number, because a word in that place ends the list of
    // coordinates.
    EXPECT_EQ(errorText([&] { readPtsFile(text, "a.pts"); }),
              "\nError! Line 3 of a.pts: point S.1 has fewer than three coordinates");
    EXPECT_TRUE(
        std::isnan(readFcsvFile("# columns = id,x,y,z\nF-1,NA,2,3\n", "a.fcsv", true).landmarks[0].x));
}

TEST(PtsReader, RefusesABadLineNamingTheFileAndTheLine) {
    struct Case {
        std::string content;
        const char* message;
    };
    // Each content breaks one rule and is otherwise well formed, so the message shows which check
    // answered. The stated count is tested from both sides: one point for a count of 2, and two
    // points for a count of 1, where the first surplus line is named.
    const std::vector<Case> cases = {
        {"1\nS.1 0 0 0\n", "\nError! Line 1 of a.pts: a .pts file begins with a line \"Version 1.0\""},
        {"Version 1.0\nmany\n",
         "\nError! Line 2 of a.pts: the second line of a .pts file is the number of its points"},
        {"Version 1.0\n2\nS.1 0 0 0\n", "\nError! Line 3 of a.pts: the file ends after 1 of its 2 points"},
        {"Version 1.0\n1\nS.1 0 0 0\nS.2 0 0 0\n",
         "\nError! Line 4 of a.pts: more points than the 1 the file's second line gives"},
        {"Version 1.0\n1\nS.1 0 0\n", "\nError! Line 3 of a.pts: point S.1 has fewer than three coordinates"},
        {"Version 1.0\n2\nS.1 0 0 0\nS.3 0 0 0\n",
         "\nError! Line 4 of a.pts: landmark S.3 where S.2 should come"},
        {"Version 1.0\n1\nC.x 0 0 0\n",
         "\nError! Line 3 of a.pts: curve point C.x is not named C.curve.point"},
        {"Version 1.0\n1\nP.1 0 0 0\n",
         "\nError! Line 3 of a.pts: point P.1 is neither a landmark (S.n) nor a curve point (C.k.n)"},
        {"Version 1.0\n1\nS.1 0,5 0 0\n", "\nError! Value \"0,5\" at line 3 of a.pts is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string message = errorText([&] { readPtsFile(c.content, "a.pts"); });
        // Only the beginning is compared, so a message may go on after the text listed here. A
        // changed opening, file name or line number still fails the test.
        EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message);
    }
}

TEST(SlicerReaders, FcsvPointsComeInLpsWhateverTheFileSystemAndTheirColumns) {
    const std::string lps = "# Markups fiducial file version = 4.11\n"
                            "# CoordinateSystem = LPS\n"
                            "# columns = id,x,y,z,ow,ox,oy,oz,vis,sel,lock,label,desc,associatedNodeID\n"
                            "vtkMRMLMarkupsFiducialNode_0,1.5,-2,3,0,0,0,1,1,1,0,F-1,\"a, b\",\n"
                            "vtkMRMLMarkupsFiducialNode_1,4,5,6,0,0,0,1,1,1,0,F-2,,\n";
    // A file that declares LPS is taken as it stands. The first row also has a quoted field with a
    // comma in it, which must not shift the fields, and the second an empty description.
    const SpecimenPoints fromLps = readFcsvFile(lps, "a.fcsv");
    ASSERT_EQ(fromLps.landmarks.size(), 2U);
    EXPECT_EQ(fromLps.landmarks[0].x, 1.5);
    EXPECT_EQ(fromLps.landmarks[0].y, -2.0);
    // Coordinate system 0 is treated as RAS, whose x and y axes point the other way from LPS. The
    // columns are given backwards as well: the row 3,-2,1.5 is z, y, x, hence the point (1.5, -2,
    // 3), which becomes (-1.5, 2, 3).
    const std::string ras = "# CoordinateSystem = 0\n# columns = label,z,y,x\nF-1,3,-2,1.5\n";
    const SpecimenPoints fromRas = readFcsvFile(ras, "b.fcsv");
    ASSERT_EQ(fromRas.landmarks.size(), 1U);
    EXPECT_EQ(fromRas.landmarks[0].x, -1.5);
    EXPECT_EQ(fromRas.landmarks[0].y, 2.0);
    EXPECT_EQ(fromRas.landmarks[0].z, 3.0);
    EXPECT_EQ(errorText([&] { readFcsvFile("# columns = id,x,y,z\nF-1,1,2\n", "c.fcsv"); }),
              "\nError! Line 2 of c.fcsv: control point 1 has fewer than three coordinates");
}

TEST(SlicerReaders, MrkJsonPointListsAreLandmarksCurvesAreCurvesAndMissingPointsStayMissing) {
    const std::string json = R"({"@schema": "markups-schema-v1.0.3.json#", "markups": [
        {"type": "Fiducial", "coordinateSystem": "LPS", "controlPoints": [
            {"id": "1", "label": "F-1", "position": [1.0, -2.5e1, 3], "positionStatus": "defined"},
            {"id": "2", "label": "F-2", "position": [0, 0, 0], "positionStatus": "missing"},
            {"id": "3", "label": "F-3\u00e9", "position": [4, 5, 6]}]},
        {"type": "Line", "controlPoints": [{"position": [9, 9, 9]}]},
        {"type": "Curve", "coordinateSystem": "RAS", "controlPoints": [
            {"position": [1, 1, 1]}, {"position": [2, 2, 2]}]}]})";
    const SpecimenPoints points = readMrkJsonFile(json, "a.mrk.json");
    // Three landmarks, although the list holds a missing point and the file a line markup as well.
    // The missing point keeps its place as NaN, so that later landmarks keep their numbers; the
    // point (9, 9, 9) of the line goes nowhere.
    ASSERT_EQ(points.landmarks.size(), 3U);
    EXPECT_EQ(points.landmarks[0].y, -25.0);
    EXPECT_TRUE(std::isnan(points.landmarks[1].x));
    // The third point has no positionStatus and counts as defined. Its label holds a Unicode
    // escape, which the parser must get past to reach the position.
    EXPECT_EQ(points.landmarks[2].z, 6.0);
    ASSERT_EQ(points.curves.size(), 1U);
    // The coordinate system is taken per markup: this curve is RAS, so its second point (2, 2, 2)
    // has x = -2, while the LPS landmarks of the same file are left unturned.
    EXPECT_EQ(points.curves[0][1].x, -2.0);
    struct Case {
        std::string content;
        const char* message;
    };
    // Faults in the JSON text itself are reported with a line, faults in what the values mean with
    // the number of the markup and control point. The 200 nested lists are balanced, so the depth
    // limit is what refuses them and not a missing bracket.
    const std::vector<Case> cases = {
        {"{\"markups\": [", "\nError! Line 1 of b.mrk.json: the JSON text ends where a value should come"},
        {"{\"markups\": 3}", "\nError! b.mrk.json: a markups file holds a list named \"markups\""},
        {"{\"markups\": [{\"type\": \"Fiducial\", \"controlPoints\": [{\"position\": [1, 2]}]}]}",
         "\nError! b.mrk.json: control point 1 of markup 1 has no position of three numbers"},
        {std::string(200, '[') + std::string(200, ']'),
         "\nError! Line 1 of b.mrk.json: values nested too deeply"},
        {"{\"markups\": []} x", "\nError! Line 1 of b.mrk.json: text after the end of the JSON value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(errorText([&] { readMrkJsonFile(c.content, "b.mrk.json"); }), c.message);
    }
}

TEST(SpecimenTable, ReadsTheNamedColumnsInAnyOrderAndRefusesWhatCannotBeARow) {
    // The header's letter case does not matter, a column the reader does not know (notes) is
    // passed over, and a quoted file name may hold a comma.
    const std::vector<SpecimenFileRow> rows = readSpecimenTable(
        "Age,Species,notes,File,id\n12.5,Bufo arenarum,x,pts/a.pts,A1\n3,Hyla,,\"b, c.pts\",\n", "table.csv");
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].file, "pts/a.pts");
    EXPECT_EQ(rows[0].species, "Bufo arenarum");
    EXPECT_EQ(rows[0].age, 12.5);
    EXPECT_EQ(rows[0].id, "A1");
    EXPECT_EQ(rows[1].file, "b, c.pts");
    EXPECT_EQ(rows[1].line, 3);
    struct Case {
        std::string content;
        const char* message;
    };
    // A decimal comma shows up in two ways. Unquoted, 30,698 splits into two fields and the row
    // has 4 instead of 3; in quotes the field count is right and the number itself is refused.
    const std::vector<Case> cases = {
        {"file,species\na.pts,B\n", "\nError! Line 1 of table.csv: the header names no column \"age\""},
        {"file,species,age\n,B,1\n", "\nError! Line 2 of table.csv: a row needs its file and its species"},
        {"file,species,age\na.pts,B,30,698\n",
         "\nError! Line 2 of table.csv: the row has 4 fields and the header 3; write numbers with a decimal "
         "point (30.698, not 30,698), and put a field that holds a comma in double quotes"},
        {"file,species,age\na.pts,B,\"30,698\"\n",
         "\nError! Value \"30,698\" at line 2 of table.csv is not a number"},
        {"file,species,age\na.pts,B,-1\n", "\nError! Age \"-1\" at line 2 of table.csv is negative"},
        {"file,species,age\n", "\nError! Line 1 of table.csv: the table lists no specimen file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(errorText([&] { readSpecimenTable(c.content, "table.csv"); }), c.message);
    }
}

// Four species of one specimen each... twice, so that every species has two ages.
std::vector<SpecimenFileRow> eightRows() {
    std::vector<SpecimenFileRow> rows;
    for (int i = 0; i < 8; ++i) {
        rows.push_back({"s" + std::to_string(i) + ".pts", std::string(1, static_cast<char>('A' + i % 4)),
                        static_cast<double>(i), "", i + 2});
    }
    return rows;
}

// Must list the same names in the same order as eightRows(): rows, points and file names are
// handed over side by side and matched by index.
std::vector<std::string> fileNames() {
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) {
        names.push_back("s" + std::to_string(i) + ".pts");
    }
    return names;
}

// Three fixed landmarks and a curve of three points from the first landmark towards the second.
SpecimenPoints specimenWithCurve(double stretch) {
    SpecimenPoints points;
    points.landmarks = {{0, 0, 0}, {4 * stretch, 0, 0}, {0, 3, 1}};
    // The middle point is raised to y = 0.5, so the path along the curve is longer than the
    // straight line between its ends. Spacing by arc length and spacing by x then give different
    // results.
    points.curves = {{{stretch, 0, 0}, {2 * stretch, 0.5, 0}, {3 * stretch, 0, 0}}};
    return points;
}

TEST(SpecimenTable, PutsTheSpecimensTogetherWithTheirCurvesBetweenFixedLandmarks) {
    const std::vector<SpecimenPoints> points(8, specimenWithCurve(1.0));
    // Two header names carry a trailing blank and the bone column is unknown to the reader;
    // neither may disturb the reading.
    const std::vector<CurveTableRow> curves =
        readCurveTable("curves,lm1 ,lm2 ,ptswanted,bone\n1,1,2,3,maxilla\n", "curves.csv");
    ASSERT_EQ(curves.size(), 1U);
    EXPECT_EQ(curves[0].startLandmark, 1);
    EXPECT_EQ(curves[0].pointCount, 3);
    // The last argument, 0, leaves the number of points to the table's ptswanted column.
    // Resampling is a second step on the assembled data, and the coordinates checked below are
    // those after it.
    Dataset data = assembleSpecimens(eightRows(), points, fileNames(), &curves, 0);
    resampleCurves(data);
    EXPECT_EQ(data.speciesCount(), 4);
    EXPECT_EQ(data.dimensionCount, 3);
    EXPECT_EQ(data.specimens[5].speciesName, "B");
    // The row has no id, so the label comes from the file name without its extension, and the
    // identifier joins species and label with a slash.
    EXPECT_EQ(data.specimens[5].label, "s5");
    EXPECT_EQ(data.specimens[5].identifier, "B/s5");
    ASSERT_EQ(data.landmarkCount, 6);
    // The three semilandmarks lie between landmarks 0 and 1, evenly along the curve through its points.
    EXPECT_EQ(data.curves.curves[0].landmarks, (std::vector<int>{0, 3, 4, 5, 1}));
    const double leg = std::hypot(1.0, 0.5);
    const double length = 2 + 2 * leg;
    // The path has four pieces of lengths 1, leg, leg and 1, about 4.236 in all. The first
    // semilandmark sits at a quarter, 1.059, which is 0.059 into the second piece; x advances by 1
    // over leg = 1.118, giving about 1.0528. Half the length falls on the raised middle point.
    EXPECT_NEAR(data.shapes[0][3].x, 1.0 + (length / 4 - 1) / leg, 1e-12);
    EXPECT_NEAR(data.shapes[0][4].x, 2.0, 1e-12);
    EXPECT_NEAR(data.shapes[0][4].y, 0.5, 1e-12);

    // Without a curves table the curve points in the files are ignored and only the 3 fixed
    // landmarks remain.
    const Dataset withoutCurves = assembleSpecimens(eightRows(), points, fileNames(), nullptr, 0);
    EXPECT_EQ(withoutCurves.landmarkCount, 3);
    // A number above 0 takes precedence over the table: 2 points instead of ptswanted 3, hence 3 +
    // 2 = 5 landmarks.
    Dataset resampledToTwo = assembleSpecimens(eightRows(), points, fileNames(), &curves, 2);
    resampleCurves(resampledToTwo);
    EXPECT_EQ(resampledToTwo.landmarkCount, 5);
}

TEST(SpecimenTable, RefusesFilesThatDisagreeAndCurvesTheFilesLack) {
    std::vector<SpecimenPoints> points(8, specimenWithCurve(1.0));
    // One specimen falls short of the others; counts are compared with those of specimen 0, which
    // the message names too.
    points[3].landmarks.pop_back();
    EXPECT_EQ(errorText([&] { assembleSpecimens(eightRows(), points, fileNames(), nullptr, 0); }),
              "\nError! Specimen 3 (file s3.pts) has 2 fixed landmarks and specimen 0 (file s0.pts) has 3");
    points = std::vector<SpecimenPoints>(8, specimenWithCurve(1.0));
    points[6].curves.clear();
    // This table has no ptswanted column, so the number of points must come from the last
    // argument: 4 is accepted, and 0 below leaves the curve without one.
    const std::vector<CurveTableRow> curves = readCurveTable("curves,lm1,lm2\n1,1,3\n", "curves.csv");
    EXPECT_EQ(errorText([&] { assembleSpecimens(eightRows(), points, fileNames(), &curves, 4); }),
              "\nError! Specimen 6 (file s6.pts) has no points of curve 1 (line 2 of the curves table)");
    EXPECT_EQ(
        errorText([&] { assembleSpecimens(eightRows(), points, fileNames(), &curves, 0); }),
        "\nError! Line 2 of the curves table: curve 1 has no number of points (a ptswanted column): give "
        "--curves N");
    // Specimen 6 still lacks its curve here and in the check above, yet the message is about the
    // table: its rows are checked before the specimens' curve points.
    const std::vector<CurveTableRow> beyond = readCurveTable("curves,lm1,lm2\n1,1,4\n", "curves.csv");
    EXPECT_EQ(
        errorText([&] { assembleSpecimens(eightRows(), points, fileNames(), &beyond, 4); }),
        "\nError! Line 2 of the curves table: curve 1 ends at landmark 4, but the files have landmarks 1 "
        "to 3");
    EXPECT_EQ(errorText([&] { readCurveTable("curves,lm1,lm2\n1,a,3\n", "curves.csv"); }),
              "\nError! Line 2 of curves.csv: the landmark \"a\" is not a whole number");
}

} // namespace
} // namespace vorlan
