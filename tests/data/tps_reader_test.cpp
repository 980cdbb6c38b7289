/*
 * Feeds the TPS reader with text built in memory, and once with an example file, and checks the
 * data set or the exact error text that comes back. Small builders produce records of known
 * length, so the line numbers in the expected messages can be worked out from them. The tests go
 * from plain reading through format errors and number ranges to curve and outline blocks, SCALE=
 * lines and names meant for TNT. Since the reader refuses fewer than four species, inputs meant to
 * succeed, or to fail on a later record, are padded with further species.
 */
#include "data/tps_reader.h"

#include "core/error_text.h"
#include "data/tps_scale.h"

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
        // The first value of line i is i.5 and the later ones are -(i + d). Two landmarks in three
        // dimensions give "0.5 -1 -2" and "1.5 -2 -3", so a swapped landmark or axis shows in the
        // values.
        text += std::to_string(i) + ".5";
        for (int d = 1; d < dimensions; ++d) {
            text += " -" + std::to_string(i + d);
        }
        text += "\n";
    }
    // With the default two landmarks a record is five lines long: LM, two coordinates, ID and AGE.
    // Expected line numbers elsewhere in these tests rest on that length.
    return text + "ID=" + id + "\nAGE=" + age + "\n";
}

std::string fourSpecies() {
    return tpsRecord("A/1", "1") + tpsRecord("B/2", "2") + tpsRecord("C/3", "3") + tpsRecord("D/4", "4");
}

// Reads with default settings, under the name test.tps, which the expected messages quote.
Dataset readTps(const std::string& content) {
    std::istringstream in(content);
    return readDataFile(in, "test.tps", RunSettings{});
}

// Keeps the order of the species table, which is the order in which the names first appear in the
// file.
std::vector<std::string> speciesNames(const Dataset& data) {
    std::vector<std::string> names;
    for (const Species& species : data.species) {
        names.push_back(species.name);
    }
    return names;
}

TEST(TpsReader, ReadsRecordsSpeciesAndLandmarks) {
    // The first record gathers the liberties a file may take: a keyword in small letters, a
    // surplus third value, lines of other keys between the known ones, text after the age, and
    // blank lines before the next record.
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
    // The index lists hold places in the file: Bufo arenarum comes first and again as the fifth
    // record, hence 0 and 4, and record 4 points back to species 0.
    EXPECT_EQ(data.species[0].specimenIndex, (std::vector<int>{0, 4}));
    EXPECT_EQ(data.specimens[4].speciesIndex, 0);
    EXPECT_EQ(data.specimens[3].speciesIndex, 3);
    EXPECT_EQ(data.specimens[0].label, "12\n"); // the rest of the identifier line
    // Without a slash the name ends at the first blank, so "Hyla_sp 12" gives the species Hyla_sp,
    // and the 12 goes into neither name nor label. With a slash, as in "Bufo arenarum/12", the
    // blank belongs to the name.
    EXPECT_EQ(data.specimens[1].label, "");
    // The age is read as far as it is a number: 25abc counts as 25, and 1e2 below as 100.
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
    // One complete record, so the prescan finds 1 configuration by itself; a second one means that
    // the line added after it was taken for a landmark line.
    const std::string head = "LM=2\n1 2\n3 4\nID=A\nAGE=1\n";
    // The keyword is "LM=" or "LM3=" without a gap, whatever stands before it. The whole keyword
    // must fit in the first 100 characters: after 97 x's, "LM=" fills places 98 to 100 and counts;
    // after 98 the equals sign is at 101 and it does not. "LM3=" is one longer, so its limit is
    // 96.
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
        // Both headings are followed by three values per line, and both must give three
        // dimensions: the 3 in LM3 does not decide it, the first coordinate line does.
        std::string content = head + "1 2 3\n4 5 6\nID=A\nAGE=1\n";
        // The added records have three values per line as well; with two they would be refused for
        // lacking a coordinate.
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
        // Turns each line end into a carriage return and a line feed and leaves the other
        // characters alone, so the result must match the plain file except where a line end is
        // kept.
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const Dataset data = readTps(windows);
    EXPECT_EQ(speciesNames(data), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(data.specimens[3].age, 4.0);
    // The label is kept with its line end, here both characters of it. Code that prints or
    // compares labels has to reckon with that.
    EXPECT_EQ(data.specimens[3].label, "4\r\n");
    EXPECT_EQ(data.shapes[3][1].y, -2.0);
}

TEST(TpsReader, ReadsTheExampleData) {
    // Opened in binary mode so that the reader gets the bytes as they are on disk, line ends
    // included. The directory is a macro that must expand to a string literal, since it is joined
    // to the file name at compile time.
    std::ifstream file(VORLAN_EXAMPLES_DIR "/dolphins_gpa.tps", std::ios::binary);
    // An ASSERT, so that a file that cannot be opened ends the test here instead of causing a row
    // of misleading failures below.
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

// One input that must be refused: a name for the trace when the case fails, the content, and the
// complete message expected.
struct ErrorCase {
    const char* name;
    std::string content;
    std::string message;
};

// The closing part that many format errors share, including the blank at its end. It follows the
// specific complaint, or stands alone when there is none, as for an identifier line without an
// equals sign.
std::string kReadFailureAt(int line) {
    return "\n Error reading the data, approx. line " + std::to_string(line) + " ";
}

const std::string kReadFailureAt4 = "\n Error reading the data, approx. line 4 ";
const std::string kReadFailureAt5 = "\n Error reading the data, approx. line 5 ";

TEST(TpsReader, ReportsEveryFormatError) {
    // One character beyond the limit of 299 for names and labels; the test for accepted lengths
    // uses exactly 299.
    const std::string longName(300, 'n');
    const ErrorCase cases[] = {
        {"empty file", "", "Problems while reading tps file"},
        {"only blanks", " \n\t\r\n\n   ", "Problems while reading tps file"},
        {"no landmark count", "LM=x\n1 2\nID=A\nAGE=1\n",
         "Problems while reading tps file\nError! The landmark count \"x\" at line 1 of test.tps is not a "
         "whole "
         "number above 0"},
        {"landmark count in hexadecimal", "ID=A\nLM=0x10\r\n1 2\n",
         "Problems while reading tps file\nError! The landmark count \"0x10\" at line 2 of test.tps is not a "
         "whole number above 0"},
        {"landmark count beyond any file", "LM=99999999999999999999999\n1 2\n3 4\nID=A\nAGE=1\n",
         "Problems while reading tps file\nError! The landmark count \"99999999999999999999999\" at line 1 "
         "of "
         "test.tps is too large: at most 2147483647"},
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
        {"identifier without =", "LM=2\n1 2\n3 4\nID A\nAGE=1\n", kReadFailureAt4},
        {"empty identifier", "LM=2\n1 2\n3 4\nID=   \nAGE=1\n",
         "\nError! No species name at specimen 0, approx. line 4 " + kReadFailureAt4},
        {"next record before the age", "LM=2\n1 2\n3 4\nID=A\nLM=2\n",
         "\nError! Specimen 0 lacks age information(approx. line 5)" + kReadFailureAt5},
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
         "Problems while reading tps file\nError! The landmark count \"1111111798137\" at line 1 of test.tps "
         "is "
         "too large: at most 2147483647"},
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
        // A decimal comma would be read up to the comma: each number refuses it, in any record.
        {"decimal comma in the age", fourSpecies() + tpsRecord("E", "30,698 days"),
         "\nError! Value \"30,698\" at line 25 of test.tps is not a number"},
        {"decimal comma in the first coordinate", "LM=2\n-0,112650 2\n3 4\nID=A\nAGE=1\n",
         "\nError! Value \"-0,112650\" at line 2 of test.tps is not a number"},
        {"decimal comma in a later y", fourSpecies() + "LM=2\n1 2\n3 4,5\r\nID=E\nAGE=1\n",
         "\nError! Value \"4,5\" at line 23 of test.tps is not a number"},
        {"decimal comma in a z", "LM3=2\n1 2 3\n4 5 6,25\nID=A\nAGE=1\n",
         "\nError! Value \"6,25\" at line 3 of test.tps is not a number"},
        {"decimal comma in the first count", "LM=2,0\n1 2\n3 4\nID=A\nAGE=1\n",
         "\nError! Value \"2,0\" at line 1 of test.tps is not a number"},
        {"decimal comma in a later count", fourSpecies() + "LM3= 2,5\n1 2\n3 4\nID=E\nAGE=1\n",
         "\nError! Value \"2,5\" at line 21 of test.tps is not a number"},
        {"decimal comma in the scale", "LM=2\n1 2\n3 4\nID=A\nSCALE=0,0125\nAGE=1\n",
         "\nError! Value \"0,0125\" at line 5 of test.tps is not a number"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole message is compared, so a changed blank, line number or closing part fails the
        // case.
        EXPECT_EQ(errorText([&] { readTps(c.content); }), c.message);
    }
}

// Only values beyond the range of a double are refused: the largest double, a value that
// underflows to zero and an unused third value that overflows are all read as before.
TEST(TpsReader, ReadsEveryValueWithinRange) {
    // Tests the edges of what is accepted: the largest finite double, a value too small for a
    // double, which becomes zero, and the age 2.5e-320, which lies below the normal range but can
    // still be held with fewer digits. The first coordinate line has two values, so the data are
    // two-dimensional and 1e999 is passed over as a third one.
    const std::string content = "LM=2\n1.7976931348623157e308 -1e-400\n3 4 1e999\nID=A\nAGE=2.5e-320\n" +
                                tpsRecord("B", "1") + tpsRecord("C", "1") + tpsRecord("D", "1");
    const Dataset data = readTps(content);
    EXPECT_EQ(data.shapes[0][0].x, 1.7976931348623157e308);
    EXPECT_EQ(data.shapes[0][0].y, 0.0);
    EXPECT_EQ(data.specimens[0].age, 2.5e-320);
    // A comma that no digit follows ends the number as any other text does.
    const Dataset listed = readTps("LM=2\n1 2\n3 4\nID=A\nAGE=12.5, days\n" + tpsRecord("B", "1") +
                                   tpsRecord("C", "1") + tpsRecord("D", "1"));
    // The comma here is followed by a blank and ends the number. In "30,698 days" a digit follows
    // it, and the value is refused as a decimal comma.
    EXPECT_EQ(listed.specimens[0].age, 12.5);
}

TEST(TpsReader, AcceptsNamesAndLabelsOf299Characters) {
    const std::string name(299, 'n');
    // The length limit does not count the line end: the label has 299 characters and is stored
    // with a line feed as its 300th.
    const Dataset data = readTps(tpsRecord(name + "/" + std::string(299, 'l'), "1") + fourSpecies());
    EXPECT_EQ(data.species[0].name, name);
    EXPECT_EQ(data.specimens[0].label, std::string(299, 'l') + "\n");
}

TEST(TpsReader, RejectsABinaryFile) {
    std::string content;
    for (int i = 0; i < 20000; ++i) {
        // The multiplier is odd, so each run of 256 steps yields every byte value once, zero bytes
        // and line ends included. The content is the same on every run, and a failure can be
        // repeated.
        content += static_cast<char>((i * 7919) % 256);
    }
    const std::string message = errorText([&] { readTps(content); });
    // Which check refuses such content is left open; the test asks only that reading ends in an
    // error with a text, not in a data set or a crash.
    EXPECT_NE(message, "<no error>");
    EXPECT_FALSE(message.empty());
}

// Records as tpsDig writes them: four species of two specimens, each record given in the plain
// layout and with tpsDig's own lines in place of "@" after the landmarks or "#" after the identifier.
std::string digitisedFile(const std::string& afterLandmarks, const std::string& afterIdentifier) {
    std::string text;
    for (int n = 0; n < 8; ++n) {
        const std::string species(1, static_cast<char>('A' + n % 4));
        // The coordinates depend on n so that no two records are alike: for n = 3 they are "3 1.5"
        // and "-2 9". A reader that loses its place after a skipped block would then deliver
        // values that differ from the plain file.
        text += "LM=2\n" + std::to_string(n) + " 1.5\n-2 " + std::to_string(n * n) + "\n" + afterLandmarks;
        text += "ID=" + species + "/" + std::to_string(n) + "\n" + afterIdentifier;
        text += "AGE=" + std::to_string(n + 1) + "\n";
    }
    return text;
}

void expectSameData(const Dataset& read, const Dataset& plain) {
    // Stops this helper if the counts differ, because the loop below indexes both data sets up to
    // the plain file's count.
    ASSERT_EQ(read.specimensRead, plain.specimensRead);
    EXPECT_EQ(speciesNames(read), speciesNames(plain));
    for (int n = 0; n < plain.specimensRead; ++n) {
        const std::size_t i = static_cast<std::size_t>(n);
        EXPECT_EQ(read.specimens[i].label, plain.specimens[i].label);
        EXPECT_EQ(read.specimens[i].age, plain.specimens[i].age);
        // Two landmarks with x and y each, which is what digitisedFile() writes.
        for (std::size_t l = 0; l < 2; ++l) {
            EXPECT_EQ(read.shapes[n][l].x, plain.shapes[n][l].x);
            EXPECT_EQ(read.shapes[n][l].y, plain.shapes[n][l].y);
        }
    }
}

// tpsDig's key lines are passed by before the keyword tests ("IMAGE=" holds "age=", "fluid.jpg"
// holds "id"), and its curves and outlines by their counts: the same specimens as a plain file.
TEST(TpsReader, ReadsRecordsAsTpsDigWritesThem) {
    // The same eight specimens without any extra lines, used as the yardstick for every case
    // below.
    const Dataset plain = readTps(digitisedFile("", ""));
    // The image names and comments hold "id" and "age" on purpose, some followed by an equals
    // sign. The keys appear in mixed case, after blanks and in both places of the record, and a
    // block may hold "nan nan" points or none at all.
    const struct {
        const char* name;
        std::string afterLandmarks;
        std::string afterIdentifier;
    } cases[] = {
        {"image before the identifier", "IMAGE=skull.jpg\n", ""},
        {"image after the identifier", "", "IMAGE=skull.jpg\n"},
        {"image named like an identifier", "IMAGE=fluid.jpg\n", "image=Fluid.JPG\n"},
        {"keys in any case, after blanks", "  Image=a.jpg\n\tcomment=age=2 id=x\nVariables=age,id\n",
         "SCALE=0.5\nscale=0.1\n"},
        {"keys in mixed case after coordinates", "cUrVeS=1\npoints=1\n1 2\ncoMMent=x\nVARIABLES=age\n",
         "Outlines=1\npOINTS=1\n3 4\nimAGE=a\nsCaLe=2\n"},
        {"curves", "CURVES=2\nPOINTS=3\n1 2\n-3 4\nnan nan\npoints=1\n5 6\nIMAGE=a.jpg\n", "SCALE=0.01\n"},
        {"outlines", "OUTLINES=1\nPOINTS=2\n1 2\n3 4\n", ""},
        {"curve without points", "CURVES=1\nPOINTS=0\n", ""},
        {"curves after the age line", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = digitisedFile(c.afterLandmarks, c.afterIdentifier);
        // This case has no text of its own in the table; its curve is added behind the last age
        // line. The name works as a switch: if it is changed here or in the table alone, the plain
        // file is compared with itself.
        if (std::string(c.name) == "curves after the age line") {
            text += "CURVES=1\nPOINTS=1\n1 2\n";
        }
        expectSameData(readTps(text), plain);
    }
}

TEST(TpsReader, ReportsCurvesThatDoNotMatchTheirCounts) {
    const std::string head = "LM=2\n1 2\n3 4\n";
    // Completes the record and adds four more species, so that the block is the one thing wrong
    // with the content.
    const std::string tail = "ID=A\nAGE=1\n" + fourSpecies();
    const ErrorCase cases[] = {
        {"fewer points", head + "CURVES=1\nPOINTS=3\n1 2\n3 4\n" + tail,
         "\nError! Specimen 0: curve 0 has fewer points than its POINTS=3 (line 8)" + kReadFailureAt(8)},
        {"more points", head + "CURVES=1\nPOINTS=1\n1 2\n3 4\n" + tail,
         "\nError! Specimen 0: curve 0 has more points than its POINTS=1 (line 7)" + kReadFailureAt(7)},
        {"fewer curves", head + "CURVES=2\nPOINTS=1\n1 2\n" + tail,
         "\nError! Specimen 0: CURVES=2, but curve 1 has no POINTS= line (line 7)" + kReadFailureAt(7)},
        {"more outlines", head + "OUTLINES=1\nPOINTS=1\n1 2\nPOINTS=1\n1 2\n" + tail,
         "\nError! Specimen 0: more outlines than its OUTLINES=1 (line 7)" + kReadFailureAt(7)},
        {"file ends in a curve", head + "ID=A\nAGE=1\nCURVES=1\nPOINTS=2\n1 2\n",
         "\nError! Specimen 0: curve 0 has fewer points than its POINTS=2 (line 8)"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorText([&] { readTps(c.content); }), c.message);
    }
}

// A real tpsDig file: 16 landmarks and four curves per record, no ages. The curves are passed by;
// the first record then lacks its age.
TEST(TpsReader, PassesTheCurvesOfARealTpsDigFile) {
    std::string record = "LM=16\n";
    for (int i = 0; i < 16; ++i) {
        record += "3.293157 -0.252203\n";
    }
    record += "CURVES=4\n";
    // The four curves have 12 + 20 + 20 + 20 = 72 points, and each curve adds its own POINTS=
    // line.
    for (const int points : {12, 20, 20, 20}) {
        record += "POINTS=" + std::to_string(points) + "\n";
        for (int i = 0; i < points; ++i) {
            // The fourth point of each curve is "nan nan". Curve points are passed over by count,
            // so what they hold must not matter.
            record += i == 3 ? "nan nan\n" : "4.426247 -3.694574\n";
        }
    }
    record += "SCALE=0.001400\nID=1020_Liu_1977\n";
    EXPECT_EQ(errorText([&] { readTps(record + record); }),
              "\nError! Specimen 0 lacks age information(approx. line 97)" + kReadFailureAt(97));
}

// As readTps(), but with the scale setting switched on, which stands for --scale on the command
// line.
Dataset readScaled(const std::string& content) {
    std::istringstream in(content);
    RunSettings settings;
    settings.applyTpsScale = true;
    return readDataFile(in, "test.tps", settings);
}

// --scale multiplies each record's coordinates by its own SCALE= value, wherever the line stands
// in the record; a record without a usable value is refused by name.
TEST(TpsReader, ScalesEveryRecordByItsScaleLine) {
    // The scale line takes a different place in each record: before the identifier, after the age,
    // between the two, and after the age in small letters as the last line of the file. The scale
    // can therefore not be applied until the whole record has been read.
    const std::string scaled = "LM=2\n1 2\n3 4\nSCALE=0.5\nID=A/1\nAGE=1\n"
                               "LM=2\n1 2\n3 4\nID=B/2\nAGE=1\nSCALE=2\n"
                               "LM=2\n1 2\n3 4\nID=C/3\nSCALE=1e-3\nAGE=1\n"
                               "LM=2\n1 2\n3 4\nID=D\nAGE=1\nscale=10\n";
    const Dataset data = readScaled(scaled);
    // Each value is a coordinate times the factor of its own record: 3 * 0.5 = 1.5, then 2 * 2 =
    // 4, 4 * 0.001 = 0.004 and 1 * 10 = 10. A factor carried over from the record before would
    // show at once.
    EXPECT_EQ(data.shapes[0][1].x, 1.5);
    EXPECT_EQ(data.shapes[1][0].y, 4.0);
    EXPECT_EQ(data.shapes[2][1].y, 0.004);
    EXPECT_EQ(data.shapes[3][0].x, 10.0);
    EXPECT_EQ(readTps(scaled).shapes[0][1].x, 3.0); // without --scale the lines are skipped
    EXPECT_EQ(errorText([&] { readScaled(fourSpecies()); }),
              "\nError. --scale: specimen 0 (A/1) has no SCALE= line");
    // The line added at the end belongs to the record of E/x, since a record runs on until the
    // next landmark line. The four records before it have usable scales, so the fifth, number 4,
    // is the one named.
    EXPECT_EQ(errorText([&] { readScaled(scaled + tpsRecord("E/x", "1") + "SCALE=-1\n"); }),
              "\nError. --scale: specimen 4 (E/x) has a SCALE= value that is not a positive number");
}

TEST(TpsReader, DescribesTheScaleLinesForTheCheck) {
    // The data are read without scaling, so the scale values have to be kept even when they are
    // not applied. Text added after fourSpecies() belongs to its last record, which gives 1 of 4.
    // In the last case the scales are 1, 3, 2 and 1, and the message gives the smallest and the
    // largest, not the first and the last.
    const struct {
        std::string content;
        std::string line;
    } cases[] = {
        {fourSpecies(), "\nScale: no record has a SCALE= line; the coordinates are used as they stand"},
        {digitisedFile("", "SCALE=0.01\n"),
         "\nScale: 8 of 8 records have a SCALE= line, all with the value 0.01; without --scale the "
         "coordinates are used as they stand (in pixels)"},
        {fourSpecies() + "SCALE=2\n",
         "\nScale: 1 of 4 records have a SCALE= line, all with the value 2; --scale needs one in every "
         "record"},
        {tpsRecord("A", "1") + "SCALE=1\n" + tpsRecord("B", "1") + "SCALE=3\n" + tpsRecord("C", "1") +
             "SCALE=2\n" + tpsRecord("D", "1") + "SCALE=1\n",
         "\nScale: 4 of 4 records have a SCALE= line, with values that differ (1 to 3): the specimens were "
         "photographed at different magnifications; --scale multiplies each record's coordinates by its "
         "own value"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describeTpsScales(readTps(c.content)), c.line);
    }
}

// Names go to TNT with underscores for blanks: names that would then be the same, and names TNT
// cannot carry, are refused when the data are read.
TEST(TpsReader, RefusesNamesThatTntCannotTellApart) {
    // In the first case the two spellings are separate species to the reader, which compares names
    // exactly, and there are four of them, so the clash is what stops the reading. The other cases
    // add one bad name to four good ones. The x after \x01 is no hexadecimal digit, so it ends the
    // escape and is an ordinary letter of the name.
    const ErrorCase cases[] = {
        {"blank and underscore",
         tpsRecord("Bufo arenarum/1", "1") + tpsRecord("B", "1") + tpsRecord("C", "1") +
             tpsRecord("Bufo_arenarum", "1"),
         "\nError. Species \"Bufo arenarum\" and \"Bufo_arenarum\" would both be Bufo_arenarum in the files "
         "for TNT, which carry underscores for blanks: rename one of them"},
        {"semicolon", fourSpecies() + tpsRecord("Bufo;x", "1"),
         "\nError. The name of species \"Bufo;x\" holds \";\", which TNT cannot carry in a name: rename the "
         "species"},
        {"control character", fourSpecies() + tpsRecord("Bufo\x01x/2", "1"),
         "\nError. The name of species \"Bufo\x01x\" holds the control character of code 1, which TNT "
         "cannot carry in a name: rename the species"},
        {"ampersand first", fourSpecies() + tpsRecord("&Bufo", "1"),
         "\nError. The name of species \"&Bufo\" holds \"&\" at its start, which TNT cannot carry in a name: "
         "rename the species"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages quote the name as the file gives it, the control character included, and
        // also state its code, since the character itself may not show on a screen.
        EXPECT_EQ(errorText([&] { readTps(c.content); }), c.message);
    }
}

} // namespace
} // namespace vorlan
