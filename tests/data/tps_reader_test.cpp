#include "data/tps_reader.h"

#include "core/error_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vorlan {
namespace {

using testing::errorText;

// A record of `landmarks` coordinate lines of `dimensions` values each.
std::string tpsRecord(const std::string& id, const std::string& age, int landmarks = 2, int dimensions = 2) {
    std::string text = "LM=" + std::to_string(landmarks) + "\n";
    for (int i = 0; i < landmarks; ++i) {
        text += std::to_string(i) + ".5";
        for (int d = 1; d < dimensions; ++d) {
            text += " -" + std::to_string(i + d);
        }
        text += "\n";
    }
    return text + "ID=" + id + "\nAGE=" + age + "\n";
}

std::string fourSpecies() {
    return tpsRecord("A/1", "1") + tpsRecord("B/2", "2") + tpsRecord("C/3", "3") + tpsRecord("D/4", "4");
}

Dataset readTps(const std::string& content) {
    std::istringstream in(content);
    return readDataFile(in, "test.tps", RunSettings{});
}

std::vector<std::string> speciesNames(const Dataset& data) {
    std::vector<std::string> names;
    for (const Species& species : data.species) {
        names.push_back(species.name);
    }
    return names;
}

TEST(TpsReader, ReadsRecordsSpeciesAndLandmarks) {
    const std::string content = "lm=3\n"
                                "1.0 2.0\n"
                                "-1.5 2.5e1 99\n"
                                "2 3\n"
                                "SCALE=0.1\n"
                                "ID=Bufo arenarum/12\n"
                                "COMMENT=x\n"
                                "AGE=25abc\n"
                                "IMAGE=after.jpg\n"
                                "\n  \n" +
                                tpsRecord("Hyla_sp 12", "1e2", 3) + tpsRecord("B", "3", 3) +
                                tpsRecord("bufo arenarum/13", "4", 3) +
                                tpsRecord("Bufo arenarum/14", "5", 3) + tpsRecord("Rana/", "6", 3);
    const Dataset data = readTps(content);
    EXPECT_EQ(data.landmarkCount, 3);
    EXPECT_EQ(data.dimensionCount, 2);
    EXPECT_EQ(data.specimensRead, 6);
    EXPECT_EQ(data.configurationCount, 6);
    ASSERT_EQ(data.shapes.size(), 6);
    // Names are compared exactly, so "bufo arenarum" is a species of its own.
    EXPECT_EQ(speciesNames(data),
              (std::vector<std::string>{"Bufo arenarum", "Hyla_sp", "B", "bufo arenarum", "Rana"}));
    EXPECT_EQ(data.species[0].specimenIndex, (std::vector<int>{0, 4}));
    EXPECT_EQ(data.specimens[4].speciesIndex, 0);
    EXPECT_EQ(data.specimens[3].speciesIndex, 3);
    EXPECT_EQ(data.specimens[0].label, "12\n"); // the rest of the identifier line
    EXPECT_EQ(data.specimens[1].label, "");
    EXPECT_EQ(data.specimens[0].age, 25.0);
    EXPECT_EQ(data.specimens[1].age, 100.0);
    EXPECT_EQ(data.specimens[2].specimenNumber, 2);
    const ConstConfiguration first = data.shapes[0];
    EXPECT_EQ(first[1].x, -1.5);
    EXPECT_EQ(first[1].y, 25.0);
    EXPECT_EQ(first[1].z, 0.0); // a third value is ignored in two dimensions
    EXPECT_EQ(first[2].x, 2.0);
}

// Landmark keywords count in any letter case, anywhere in the first 100 characters of a line.
TEST(TpsReader, FindsLandmarkKeywordsInTheFirst100Characters) {
    const std::string head = "LM=2\n1 2\n3 4\nID=A\nAGE=1\n";
    const struct {
        std::string line;
        int records;
    } cases[] = {
        {"Lm=2", 2},
        {"lM3=2", 2},
        {"ALM=2", 2},
        {"l m=2", 1},
        {"lm =2", 1},
        {"lm", 1},
        {"=lm", 1},
        {std::string(97, 'x') + "LM=", 2},
        {std::string(98, 'x') + "LM=", 1},
        {std::string(96, 'x') + "lm3=", 2},
        {std::string(97, 'x') + "lm3=", 1},
        {"a=b lm3=2", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(prescanTps(head + c.line + "\n", "test.tps").configurationCount, c.records);
    }
}

TEST(TpsReader, DimensionCountComesFromTheFirstCoordinateLine) {
    for (const std::string head : {"LM3=2\n", "LM=2\n"}) {
        SCOPED_TRACE(head);
        std::string content = head + "1 2 3\n4 5 6\nID=A\nAGE=1\n";
        content += tpsRecord("B", "1", 2, 3) + tpsRecord("C", "1", 2, 3) + tpsRecord("D", "1", 2, 3);
        const Dataset data = readTps(content);
        EXPECT_EQ(data.dimensionCount, 3);
        EXPECT_EQ(data.shapes[0][1].z, 6.0);
    }
}

TEST(TpsReader, ReadsWindowsLineEnds) {
    std::string content = fourSpecies();
    std::string windows;
    for (const char c : content) {
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const Dataset data = readTps(windows);
    EXPECT_EQ(speciesNames(data), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(data.specimens[3].age, 4.0);
    EXPECT_EQ(data.specimens[3].label, "4\r\n");
    EXPECT_EQ(data.shapes[3][1].y, -2.0);
}

TEST(TpsReader, ReadsTheExampleData) {
    std::ifstream file(VORLAN_EXAMPLES_DIR "/dolphins_gpa.tps", std::ios::binary);
    ASSERT_TRUE(file.is_open());
    const Dataset data = readDataFile(file, "dolphins_gpa.tps", RunSettings{});
    EXPECT_EQ(data.specimensRead, 58);
    EXPECT_EQ(data.landmarkCount, 39);
    EXPECT_EQ(data.dimensionCount, 3);
    EXPECT_EQ(speciesNames(data), (std::vector<std::string>{"Delphinapterus", "Globicephala",
                                                            "Lagenorhynchus", "Phocoena", "Stenella"}));
    EXPECT_EQ(data.specimens[1].age, 110.0);
    EXPECT_EQ(data.shapes[0][0].x, 0.13623785);
    EXPECT_EQ(data.shapes[0][0].z, 0.00670924);
}

struct ErrorCase {
    const char* name;
    std::string content;
    std::string message;
};

const std::string kReadFailureAt4 = "\n Error reading the data, approx. line 4 ";
const std::string kReadFailureAt5 = "\n Error reading the data, approx. line 5 ";

TEST(TpsReader, ReportsEveryFormatError) {
    const std::string longName(300, 'n');
    const ErrorCase cases[] = {
        {"empty file", "", "Problems while reading tps file"},
        {"only blanks", " \n\t\r\n\n   ", "Problems while reading tps file"},
        {"no landmark count", "LM=x\n1 2\nID=A\nAGE=1\n", "Problems while reading tps file"},
        {"no number after the first landmark line", "LM=2\nID=A\n", "Problems while reading tps file"},
        {"nothing after the first landmark line", "LM=2", "Problems while reading tps file"},
        {"one dimension", "LM=2\n1\n2\nID=A\nAGE=1\n",
         "Error, argument 3 (dimensions) can only take two values (2-3)"},
        {"negative landmark count", "LM=-2\n1 2\n", "\nError. Number of landmarks (-2) should be above 0"},
        {"coordinates outside a record", tpsRecord("A", "1") + "\n7 8\n" + fourSpecies(),
         "\nError! Line \"LM=\" not found (approx. line 6)"},
        {"too few landmarks", "LM=2\n1 2\nID=A\nAGE=1\n",
         "\nError! Specimen 0 has less than 2 lands (line 3)\n Error reading the data, approx. line 3 "},
        {"one coordinate in two dimensions", "LM=2\n1 2\n3\nID=A\nAGE=1\n",
         "\nError! Specimen 0 less than two coordinates for landmark 1 (line 3)"
         "\n Error reading the data, approx. line 3 "},
        {"two coordinates in three dimensions", "LM3=2\n1 2 3\n4 5\nID=A\nAGE=1\n",
         "\nError! Specimen 0 has less than three coordinates for landmark 1 (line 3)"
         "\n Error reading the data, approx. line 3 "},
        {"too many landmarks", "LM=2\n1 2\n3 4\n5 6\nID=A\nAGE=1\n",
         "\nError! Specimen 0 has more than 2 lands (approx. line 4)" + kReadFailureAt4},
        {"no identifier before the age", "LM=2\n1 2\n3 4\nAGE=1\n",
         "\nError! Specimen 0 lacks species information(approx. line 4)" + kReadFailureAt4},
        {"image line before the identifier", "LM=2\n1 2\n3 4\nIMAGE=x.jpg\nID=A\nAGE=1\n",
         "\nError! Specimen 0 lacks species information(approx. line 4)" + kReadFailureAt4},
        {"identifier without =", "LM=2\n1 2\n3 4\nID A\nAGE=1\n", kReadFailureAt4},
        {"empty identifier", "LM=2\n1 2\n3 4\nID=   \nAGE=1\n",
         "\nError! No species name at specimen 0, approx. line 4 " + kReadFailureAt4},
        {"next record before the age", "LM=2\n1 2\n3 4\nID=A\nLM=2\n",
         "\nError! Specimen 0 lacks age information(approx. line 5)" + kReadFailureAt5},
        {"image line after the identifier", "LM=2\n1 2\n3 4\nID=A\nIMAGE=x.jpg\n",
         "\nError while reading the Age of specimen 0. Char. \"E\"  found (approx. line 5)" +
             kReadFailureAt5},
        {"negative age", "LM=2\n1 2\n3 4\nID=A\nAGE=-3\n",
         "\nError while reading the Age of specimen 0. Char. \"-\"  found (approx. line 5)" +
             kReadFailureAt5},
        {"age without leading digit", "LM=2\n1 2\n3 4\nID=A\nAGE= .5\n",
         "\nError while reading the Age of specimen 0. Char. \".\"  found (approx. line 5)" +
             kReadFailureAt5},
        {"empty age", "LM=2\n1 2\n3 4\nID=A\nAGE=  \r\n",
         "\nError! No age for specimen 0, approx. line 5  " + kReadFailureAt5},
        {"file ends among the coordinates", "LM=2\n1 2\n", "\n Error reading the data, approx. line 2 "},
        {"file ends before the identifier", "LM=2\n1 2\n3 4",
         "\nError! Specimen 0 lacks species information(approx. line 3)\n Error reading the data, approx. "
         "line 3 "},
        {"file ends before the age", fourSpecies() + "LM=2\n1 2\n3 4\nID=E\nSCALE=1\n",
         "\nError! Specimen 4 lacks age information(approx. line 25)\n Error reading the data, approx. line "
         "25 "},
        {"line numbers skip blank lines", tpsRecord("A", "1") + "\n\n  \nLM=2\n1 2\nID=B\nAGE=1\n",
         "\nError! Specimen 1 has less than 2 lands (line 8)\n Error reading the data, approx. line 8 "},
        {"three species",
         tpsRecord("A", "1") + tpsRecord("B", "1") + tpsRecord("C", "1") + tpsRecord("A", "2"),
         "\n Error: less than four species in dataset "},
        {"species name of 300 characters", "LM=2\n1 2\n3 4\nID=" + longName + "\nAGE=1\n",
         "\nError! Species name of specimen 0 is longer than 299 characters (approx. line 4)" +
             kReadFailureAt4},
        {"species name of 10000 characters", "LM=2\n1 2\n3 4\nID=" + std::string(10000, 'n') + "/1\nAGE=1\n",
         "\nError! Line 4 of test.tps is longer than 4999 characters"},
        {"label of 300 characters", "LM=2\n1 2\n3 4\nID=A/" + longName + "\r\nAGE=1\n",
         "\nError! Label of specimen 0 is longer than 299 characters (approx. line 4)" + kReadFailureAt4},
        {"line of 100000 characters", "LM=2\n1 2" + std::string(100000, ' ') + "x\n3 4\nID=A\nAGE=1\n",
         "\nError! Line 2 of test.tps is longer than 4999 characters"},
        // Found by fuzzing: the tables were reserved for the stated count before any record was read.
        {"landmark count far beyond the file", "LM=1111111798137\n1 2\nID=A\nAGE=1\n",
         "\nError! Specimen 0 has less than 2147483647 lands (line 3)\n Error reading the data, approx. line "
         "3 "},
        {"x overflows", "LM=2\n1e309 2\n3 4\nID=A\nAGE=1\n",
         "\nError! Value \"1e309\" at line 2 of test.tps is out of range"},
        {"negative y overflows", "LM=2\n1 2\n3 -2.5E+400\nID=A\nAGE=1\n",
         "\nError! Value \"-2.5E+400\" at line 3 of test.tps is out of range"},
        {"z overflows", "LM3=2\n1 2 3\n4 5 1e999\nID=A\nAGE=1\n",
         "\nError! Value \"1e999\" at line 3 of test.tps is out of range"},
        {"age overflows", "LM=2\n1 2\n3 4\nID=A\nAGE=1e309\n",
         "\nError! Value \"1e309\" at line 5 of test.tps is out of range"},
        {"age overflows in a later record", fourSpecies() + tpsRecord("E", "99999e999"),
         "\nError! Value \"99999e999\" at line 25 of test.tps is out of range"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorText([&] { readTps(c.content); }), c.message);
    }
}

// Only values beyond the range of a double are refused: the largest double, a value that
// underflows to zero and an unused third value that overflows are all read as before.
TEST(TpsReader, ReadsEveryValueWithinRange) {
    const std::string content = "LM=2\n1.7976931348623157e308 -1e-400\n3 4 1e999\nID=A\nAGE=2.5e-320\n" +
                                tpsRecord("B", "1") + tpsRecord("C", "1") + tpsRecord("D", "1");
    const Dataset data = readTps(content);
    EXPECT_EQ(data.shapes[0][0].x, 1.7976931348623157e308);
    EXPECT_EQ(data.shapes[0][0].y, 0.0);
    EXPECT_EQ(data.specimens[0].age, 2.5e-320);
}

TEST(TpsReader, AcceptsNamesAndLabelsOf299Characters) {
    const std::string name(299, 'n');
    const Dataset data = readTps(tpsRecord(name + "/" + std::string(299, 'l'), "1") + fourSpecies());
    EXPECT_EQ(data.species[0].name, name);
    EXPECT_EQ(data.specimens[0].label, std::string(299, 'l') + "\n");
}

TEST(TpsReader, RejectsABinaryFile) {
    std::string content;
    for (int i = 0; i < 20000; ++i) {
        content += static_cast<char>((i * 7919) % 256);
    }
    const std::string message = errorText([&] { readTps(content); });
    EXPECT_NE(message, "<no error>");
    EXPECT_FALSE(message.empty());
}

} // namespace
} // namespace vorlan
