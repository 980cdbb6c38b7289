/*
 * Small TPS records and text tables are read with different settings for missing data, and the
 * specimen and landmark pairs that come back are compared with the expected ones. The settings
 * choose between a numeric code, negative coordinates and no marking at all. Helpers build the
 * records and pick the file format from the name's ending, so both formats go through the same
 * readDataFile call.
 */
#include "data/missing_marks.h"

#include "core/error_text.h"
#include "data/tps_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vorlan {
namespace {

using testing::errorText;
using Marks = std::vector<std::pair<int, int>>; // specimen, landmark

RunSettings missingBy(MissingMark mark, double code = 0.0) {
    RunSettings settings;
    settings.missingMark = mark;
    settings.missingCode = code;
    return settings;
}

// A name ending in ".txt" switches to the text format, which needs the landmark and dimension
// counts given: 3 landmarks of 2 coordinates match the tables below. The settings are copied first
// so that the caller's stay as they were.
Dataset read(const std::string& content, const RunSettings& settings, const std::string& name = "test.tps") {
    std::istringstream in(content);
    RunSettings withFormat = settings;
    if (name.ends_with(".txt")) {
        withFormat.dataFormat = DataFormat::Text;
        withFormat.textLandmarkCount = 3;
        withFormat.textDimensionCount = 2;
    }
    return readDataFile(in, name, withFormat);
}

// The pairs keep the order in which the dataset lists them, so the comparisons check that order
// too.
Marks marksOf(const Dataset& data) {
    Marks marks;
    for (const MissingLandmark& gap : data.missingLandmarks) {
        marks.emplace_back(gap.specimen, gap.landmark);
    }
    return marks;
}

// A record takes six lines, which the line number expected in the last test counts on.
std::string record(const std::string& id, const std::string& first, const std::string& second = "1 2") {
    return "LM=3\n" + first + "\n" + second + "\n3 1\nID=" + id + "\nAGE=1\n";
}

// NA and ? stand for a coordinate; the code, or a negative coordinate, marks the landmark whichever
// coordinate holds it; the marked landmarks read as 0 until estimated.
TEST(MissingMarks, MarksTheLandmarksTheFileCallsMissing) {
    // With the code 9999, A and B are marked by NA and ?, and B and D also at landmark 1; C's -1
    // is an ordinary coordinate. With negative marking C is marked instead, and 9999 is an
    // ordinary coordinate.
    const std::string content = record("A", "NA 5") + record("B", "? ?", "9999 2") + record("C", "1 -1") +
                                record("D", "0.5 0.5", "2 9999");
    const struct {
        std::string name;
        RunSettings settings;
        Marks marks;
    } cases[] = {
        {"code", missingBy(MissingMark::Code, 9999), {{0, 0}, {1, 0}, {1, 1}, {3, 1}}},
        {"negative", missingBy(MissingMark::Negative), {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Dataset data = read(content, c.settings);
        EXPECT_EQ(marksOf(data), c.marks);
        for (const auto& [specimen, landmark] : c.marks) {
            EXPECT_EQ(data.shapes[specimen][static_cast<std::size_t>(landmark)].x, 0.0);
        }
    }
    // A text table takes the same marks; its ages never.
    const std::string table =
        "ID Age X1 Y1 X2 Y2 X3 Y3\nA 1 NA NA 1 2 3 1\nB 1 0 0 ? 2 3 1\nC 1 0 0 1 2 3 1\n"
        "D 1 0 0 1 2 -999 1\n";
    EXPECT_EQ(marksOf(read(table, missingBy(MissingMark::Code, -999), "test.txt")),
              (Marks{{0, 0}, {1, 1}, {3, 2}}));
    // NA stands for a coordinate, not for an age, so in the Age column it is refused as text.
    EXPECT_EQ(errorText([&] {
                  read("ID Age X1 Y1 X2 Y2 X3 Y3\nA NA 0 0 1 2 3 1\n", missingBy(MissingMark::Code, 9),
                       "test.txt");
              }),
              "\nError! Value \"NA\" at line 2 of test.txt is not a number");
}

// Without --missing, NA and ? are refused as any text in place of a number is, and codes are read as
// coordinates.
TEST(MissingMarks, WithoutTheOptionNothingIsMissing) {
    EXPECT_EQ(errorText([] { read(record("A", "1 2") + record("B", "NA 5"), RunSettings{}); }),
              "\nError! Specimen 1 has less than 3 lands (line 8)\n Error reading the data, approx. line 8 ");
    const Dataset data = read(
        record("A", "9999 5") + record("B", "1 2") + record("C", "1 2") + record("D", "1 2"), RunSettings{});
    EXPECT_TRUE(data.missingLandmarks.empty());
    EXPECT_EQ(data.shapes[0][0].x, 9999.0);
}

} // namespace
} // namespace vorlan
