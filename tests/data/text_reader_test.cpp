/*
 * Feeds small text tables from memory, and an example file from disk, through readDataFile and
 * checks the Dataset, warning or error that comes out. textSettings supplies the landmark and
 * dimension counts, which the table itself does not state, and readText joins them with the
 * content. Inputs built on kHeader and kOthers set the line under test beside three valid species.
 * Failures are compared as whole messages through errorText, so new wording in the reader needs
 * the same change here.
 */
#include "data/text_reader.h"

#include "core/error_text.h"
#include "data/tps_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vorlan {
namespace {

using testing::errorText;

RunSettings textSettings(int landmarks, int dimensions, bool ageLast = false) {
    RunSettings settings;
    settings.dataFormat = DataFormat::Text;
    settings.textLandmarkCount = landmarks;
    settings.textDimensionCount = dimensions;
    settings.ageLastColumn = ageLast;
    return settings;
}

// The name passed here is the one that the expected messages quote as "test.txt".
Dataset readText(const std::string& content, const RunSettings& settings) {
    std::istringstream in(content);
    return readDataFile(in, "test.txt", settings);
}

// Three more species after the line under test, so that the file has the four a run needs.
const std::string kHeader = "ID\tAge\tX1\tY1\tX2\tY2\n";
// Each line holds six values: identifier, age and 2 x 2 coordinates, which fits 2 landmarks in 2D.
// Read with the age last, the same lines give age 0, which is accepted because only negative ages
// are refused.
const std::string kOthers = "B1 1 0 0 0 0\nC1 1 0 0 0 0\nD1 1 0 0 0 0\n";

TEST(TextReader, CountsTheLinesAfterTheHeader) {
    // The leading empty line must not be taken for the header, or the real header would be counted
    // as data.
    std::string content = "\n" + kHeader;
    // Each pass adds one data line, one empty line and one line of blanks: 36 lines in all, of
    // which 12 count.
    for (int i = 0; i < 12; ++i) {
        content.append("A").append(std::to_string(i)).append(" 1 2\n\n  \n");
    }
    EXPECT_EQ(countTextLines(content, "test.txt"), 12);
    // With no header to leave out, the count has to stay at 0 and not fall to -1.
    EXPECT_EQ(countTextLines("", "test.txt"), 0);
}

TEST(TextReader, ReadsAgeFirstOrLast) {
    // The line has seven values where six are needed, so the closing 9 is left over in both column
    // orders.
    const std::string content = kHeader + "Hyla3\t12.5\t0.1\t0.2\t0.3\t0.4\t9\r\n" + kOthers;
    const Dataset ageFirst = readText(content, textSettings(2, 2));
    EXPECT_EQ(ageFirst.species[0].name, "Hyla");
    EXPECT_EQ(ageFirst.specimens[0].age, 12.5);
    EXPECT_EQ(ageFirst.shapes[0][0].x, 0.1);
    EXPECT_EQ(ageFirst.shapes[0][1].y, 0.4);
    // The last age is the value right after the coordinates, not the last on the line: the
    // coordinates become 12.5, 0.1, 0.2 and 0.3, the age is 0.4, and the 9 is still ignored.
    const Dataset ageLast = readText(content, textSettings(2, 2, true));
    EXPECT_EQ(ageLast.specimens[0].age, 0.4);
    EXPECT_EQ(ageLast.shapes[0][0].x, 12.5);
    EXPECT_EQ(ageLast.shapes[0][1].y, 0.3);
}

TEST(TextReader, ReadsThreeDimensionsAndIgnoresValuesPastTheExpectedOnes) {
    // Two landmarks in 3D need 2 + 2 x 3 = 8 values. "extra" and "0,1" come ninth and tenth;
    // either would be refused as not a number if it were read.
    const std::string content =
        "h\nA1 7 1 2 3 -4 +5.5 6e1 extra 0,1\nB1 1 0 0 0 0 0 0\nC1 1 0 0 0 0 0 0\nD1 1 0 0 0 0 0 0\n";
    const Dataset data = readText(content, textSettings(2, 3));
    EXPECT_EQ(data.dimensionCount, 3);
    EXPECT_EQ(data.shapes[0][0].z, 3.0);
    EXPECT_EQ(data.shapes[0][1].x, -4.0);
    EXPECT_EQ(data.shapes[0][1].y, 5.5);
    EXPECT_EQ(data.shapes[0][1].z, 60.0);
}

// Values past the expected ones are not read, as before; the first line that holds some gets one
// warning, which names the landmark counts its values would fit.
TEST(TextReader, WarnsOnceWhenLinesHoldMoreValues) {
    struct Case {
        const char* name;
        std::string lines;
        int landmarks;
        int dimensions;
        std::string warning;
    };
    // The suggested counts come from the values left after identifier and age. 8 values leave 6
    // coordinates, which make 2 landmarks in 3D or 3 in 2D; 9 leave 7, which neither 2 nor 3
    // divides; 10 leave 8, which only 2D divides, into 4 landmarks.
    const Case cases[] = {
        {"as many values as expected", "A1 1 0 0 0 0\n" + kOthers, 2, 2, ""},
        {"3D table read as 2D", "A1 1 1 2 3 4 5 6\n" + kOthers, 2, 2,
         "\nWarning: line 2 holds 8 values, more than the identifier, the age and 2 landmarks in 2D: 2 "
         "landmarks in 3D or 3 landmarks in 2D would fit. The values beyond are not read"},
        {"one landmark too few", "A1 1 1 2 3 4 5 6 7\n" + kOthers, 2, 2,
         "\nWarning: line 2 holds 9 values, more than the identifier, the age and 2 landmarks in 2D: no "
         "number "
         "of landmarks in 2D or 3D fits them. The values beyond are not read"},
        {"only the first of two lines", kOthers + "A1 1 0 0 0 0 0 0 0 0\nF1 1 0 0 0 0 0 0\n", 2, 2,
         "\nWarning: line 5 holds 10 values, more than the identifier, the age and 2 landmarks in 2D: 4 "
         "landmarks in 2D would fit. The values beyond are not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(kHeader + c.lines);
        std::ostringstream notes;
        const Dataset data = readDataFile(in, "test.txt", textSettings(c.landmarks, c.dimensions), notes);
        EXPECT_EQ(notes.str(), c.warning);
        // The excess values lead to a warning, not a failure, so the specimens still have to be
        // there.
        EXPECT_GE(data.specimensRead, 3);
    }
    // The example's 3D table read with 2 dimensions.
    std::ifstream file(VORLAN_EXAMPLES_DIR "/dolphins_gpa.txt", std::ios::binary);
    std::ostringstream notes;
    // The line's 119 values leave 117 coordinates. That is 39 x 3, and an odd number, so no 2D
    // count is offered.
    readDataFile(file, "dolphins_gpa.txt", textSettings(39, 2), notes);
    EXPECT_EQ(notes.str(),
              "\nWarning: line 2 holds 119 values, more than the identifier, the age and 39 landmarks "
              "in 2D: 39 landmarks in 3D would fit. The values beyond are not read");
}

// A value read in part would be a wrong number: decimal commas, units and words are refused
// wherever an age or a coordinate is read, and so are values out of range and negative ages.
TEST(TextReader, RefusesValuesThatCannotBeRight) {
    struct Case {
        const char* name;
        std::string line;
        bool ageLast;
        std::string message;
    };
    // The number must fill the whole word, and the message quotes that whole word: "2mm", not the
    // 2 that could be read from it. "nan" and "-inf" are refused although C's strtod accepts them.
    // 1e309 has the form of a number but exceeds the largest double, about 1.8e308, hence its
    // different message.
    const Case cases[] = {
        {"decimal comma in a coordinate", "A1 1 0,1 0 0 0", false,
         "\nError! Value \"0,1\" at line 2 of test.txt is not a number"},
        {"decimal comma in the age", "A1 12,5 0 0 0 0", false,
         "\nError! Value \"12,5\" at line 2 of test.txt is not a number"},
        {"decimal comma in the last age", "A1 0 0 0 0 3,25", true,
         "\nError! Value \"3,25\" at line 2 of test.txt is not a number"},
        {"a word", "A1 1 0 0 x 0", false, "\nError! Value \"x\" at line 2 of test.txt is not a number"},
        {"a unit after the number", "A1 1 0 0 0 2mm", false,
         "\nError! Value \"2mm\" at line 2 of test.txt is not a number"},
        {"missing-value mark", "A1 1 0 ? 0 0", false,
         "\nError! Value \"?\" at line 2 of test.txt is not a number"},
        {"nan", "A1 1 nan 0 0 0", false, "\nError! Value \"nan\" at line 2 of test.txt is not a number"},
        {"inf", "A1 1 0 0 0 -inf", false, "\nError! Value \"-inf\" at line 2 of test.txt is not a number"},
        {"coordinate out of range", "A1 1 0 0 1e309 0", false,
         "\nError! Value \"1e309\" at line 2 of test.txt is out of range"},
        {"age out of range", "A1 1e309 0 0 0 0", false,
         "\nError! Value \"1e309\" at line 2 of test.txt is out of range"},
        {"negative age", "A1 -3 0 0 0 0", false, "\nError! Age \"-3\" at line 2 of test.txt is negative"},
        {"negative last age", "A1 0 0 0 0 -0.5", true,
         "\nError! Age \"-0.5\" at line 2 of test.txt is negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content = kHeader + c.line + "\n" + kOthers;
        EXPECT_EQ(errorText([&] { readText(content, textSettings(2, 2, c.ageLast)); }), c.message);
    }
    // The line number counts the lines read, header included, blank lines left out.
    const std::string later = kHeader + kOthers + "\n\nE1 1 0 0 0 0,5\n";
    EXPECT_EQ(errorText([&] { readText(later, textSettings(2, 2)); }),
              "\nError! Value \"0,5\" at line 5 of test.txt is not a number");
}

TEST(TextReader, DerivesSpeciesNamesFromIdentifiers) {
    struct Case {
        std::string line;
        std::string species;
        std::string label;
    };
    // With a slash, the text before it is the species, digits included, and the text after it is
    // the label. Without one, the name stops at the first digit and the rest is dropped, so
    // "sp1_034" gives "sp" and "1234" gives an empty name.
    const Case cases[] = {
        {"Rhinella12 1 0 0 0 0", "Rhinella", ""},
        {"sp1_034 1 0 0 0 0", "sp", ""},
        {"Bufo/23 1 0 0 0 0", "Bufo", "23"},
        {"Bufo2a/x 1 0 0 0 0", "Bufo2a", "x"},
        {"1234 1 0 0 0 0", "", ""},
        {"Nodigits 1 0 0 0 0", "Nodigits", ""},
        // A line that opens with a blank has an empty identifier; its values follow its first word.
        {"  Hyla3 1 0 0 0 0", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Dataset data = readText(kHeader + c.line + "\n" + kOthers, textSettings(2, 2));
        EXPECT_EQ(data.species[0].name, c.species);
        EXPECT_EQ(data.specimens[0].label, c.label);
        // An age of 1 shows that the values stay aligned with their columns, even where the
        // identifier is empty.
        EXPECT_EQ(data.specimens[0].age, 1.0);
    }
    // Bufo1 and Bufo2 fall into one species that lists both specimens, so five lines give four
    // species.
    const Dataset same =
        readText(kHeader + "Bufo1 1 0 0 0 0\nBufo2 1 0 0 0 0\n" + kOthers, textSettings(2, 2));
    EXPECT_EQ(same.speciesCount(), 4);
    EXPECT_EQ(same.species[0].specimenIndex, (std::vector<int>{0, 1}));
}

TEST(TextReader, ReportsErrors) {
    struct Case {
        const char* name;
        std::string content;
        RunSettings settings;
        std::string message;
    };
    // The expected number of values is 2 + landmarks x dimensions: 6 for 2 x 2, 8 for 2 x 3. For
    // 2000000000 landmarks it is 4000000002, which a 32-bit int cannot hold. A bad dimension or
    // landmark count is reported although the lines would not fit it either, so the settings are
    // checked first.
    const Case cases[] = {
        {"line with a value short", kHeader + "A1 1 0 0 0\n" + kOthers, textSettings(2, 2),
         "\nError! Line 2 has fewer values than expected (6)"},
        {"blank lines not counted", "\n\n" + kHeader + "\n  \n" + kOthers, textSettings(2, 3),
         "\nError! Line 2 has fewer values than expected (8)"},
        {"identifier only", kHeader + kOthers + "E1\n", textSettings(2, 2),
         "\nError! Line 5 has fewer values than expected (6)"},
        {"dimension count 4", kHeader + kOthers, textSettings(2, 4),
         "Error, argument 3 (dimensions) can only take two values (2-3)"},
        {"landmark count 0", kHeader + kOthers, textSettings(0, 2),
         "\nError. Number of landmarks (0) should be above 0"},
        {"landmark count far beyond the file", kHeader + kOthers, textSettings(2000000000, 2),
         "\nError! Line 2 has fewer values than expected (4000000002)"},
        {"three species", kHeader + kOthers, textSettings(2, 2),
         "\n Error: less than four species in dataset "},
        {"only blanks", "  \n\t\n", textSettings(2, 2), "\n Error: less than four species in dataset "},
        {"identifier of 300 characters", kHeader + std::string(300, 'a') + " 1 0 0 0 0\n" + kOthers,
         textSettings(2, 2), "\nError! Identifier at line 2 is longer than 299 characters"},
        {"line of 100000 characters", kHeader + "A1 1 0 0 0 0" + std::string(100000, ' ') + "0\n" + kOthers,
         textSettings(2, 2), "\nError! Line 2 of test.txt is longer than 49999 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorText([&] { readText(c.content, c.settings); }), c.message);
    }
}

TEST(TextReader, ReadsTheExampleDataLikeItsTpsTwin) {
    std::ifstream textFile(VORLAN_EXAMPLES_DIR "/dolphins_gpa.txt", std::ios::binary);
    std::ifstream tpsFile(VORLAN_EXAMPLES_DIR "/dolphins_gpa.tps", std::ios::binary);
    ASSERT_TRUE(textFile.is_open() && tpsFile.is_open());
    const Dataset text = readDataFile(textFile, "dolphins_gpa.txt", textSettings(39, 3));
    const Dataset tps = readDataFile(tpsFile, "dolphins_gpa.tps", RunSettings{});
    // The sizes are asserted before the loops because the indexes below rely on them.
    ASSERT_EQ(text.specimensRead, 58);
    ASSERT_EQ(text.speciesCount(), tps.speciesCount());
    for (int s = 0; s < text.speciesCount(); ++s) {
        EXPECT_EQ(text.species[static_cast<std::size_t>(s)].name,
                  tps.species[static_cast<std::size_t>(s)].name);
    }
    // Specimens are compared by position, so both files must list them in the same order. Equality
    // is exact: the same decimal text has to give the same double in both readers.
    for (int i = 0; i < 58; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text.specimens[static_cast<std::size_t>(i)].age,
                  tps.specimens[static_cast<std::size_t>(i)].age);
        for (int l = 0; l < 39; ++l) {
            // z is the third value of a landmark, so columns read with a wrong step would show up
            // here.
            EXPECT_EQ(text.shapes[i][static_cast<std::size_t>(l)].z,
                      tps.shapes[i][static_cast<std::size_t>(l)].z);
        }
    }
}

} // namespace
} // namespace vorlan
