/*
 * Sends small data sets through the writer and back through the reader, then compares the two in
 * memory. One set starts as TPS text and the other as a text table; both come back as TPS, since
 * readBack reads with default settings whatever format the source had. Comparing the data sets
 * shows that counts, species, ages and coordinates survive, while searches in the written text and
 * checks of the identifiers pin the form of the output.
 */
#include "data/tps_writer.h"

#include "data/tps_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorlan {
namespace {

Dataset readData(const std::string& content, const RunSettings& settings) {
    std::istringstream in(content);
    return readDataFile(in, "test", settings);
}

Dataset readBack(const Dataset& data) {
    std::ostringstream out;
    writeSpecimenRecords(out, data);
    return readData(out.str(), RunSettings{});
}

void expectSameSpecimens(const Dataset& read, const Dataset& original) {
    // The counts come first and end the helper on a mismatch, because the loops below index both
    // data sets with the original's counts.
    ASSERT_EQ(read.specimensRead, original.specimensRead);
    ASSERT_EQ(read.landmarkCount, original.landmarkCount);
    ASSERT_EQ(read.dimensionCount, original.dimensionCount);
    for (int i = 0; i < original.specimensRead; ++i) {
        SCOPED_TRACE(i);
        const std::size_t s = static_cast<std::size_t>(i);
        EXPECT_EQ(read.specimens[s].speciesName, original.specimens[s].speciesName);
        EXPECT_EQ(read.specimens[s].age, original.specimens[s].age);
        for (int l = 0; l < original.landmarkCount; ++l) {
            EXPECT_EQ(read.shapes[i][static_cast<std::size_t>(l)].x,
                      original.shapes[i][static_cast<std::size_t>(l)].x);
            EXPECT_EQ(read.shapes[i][static_cast<std::size_t>(l)].y,
                      original.shapes[i][static_cast<std::size_t>(l)].y);
            EXPECT_EQ(read.shapes[i][static_cast<std::size_t>(l)].z,
                      original.shapes[i][static_cast<std::size_t>(l)].z);
        }
    }
}

// Specimens written as TPS records read back exactly: every coordinate and age to the last bit,
// every specimen in its species, and TPS identifiers as they were.
TEST(TpsWriter, SpecimenRecordsReadBackExactly) {
    const std::string tps =
        "LM3=2\n0.1 -2.5e17 0.3333333333333333\n1e-300 7 -0\nID=Bufo arenarum/12\nAGE=25.125\n"
        "LM3=2\n1 2 3\n4 5 6\nID=Hyla_sp 12\nAGE=0\n"
        "LM3=2\n1 2 3\n4 5 6\nID=Rana/\nAGE=1e5\n"
        "LM3=2\n1 2 3\n4 5 6\nID=Pipa\nAGE=3\n";
    const Dataset fromTps = readData(tps, RunSettings{});
    const Dataset tpsBack = readBack(fromTps);
    expectSameSpecimens(tpsBack, fromTps);
    std::ostringstream written;
    writeSpecimenRecords(written, fromTps);
    // The written form is pinned as well: -2.5e17 comes out as -2.5e+17, and -0 keeps its sign,
    // which comparing values cannot show because -0 == 0.
    EXPECT_NE(written.str().find(
                  "LM3=2\n0.1 -2.5e+17 0.3333333333333333\n1e-300 7 -0\nID=Bufo arenarum/12\nAGE=25.125\n"),
              std::string::npos);
    // A TPS identifier without a slash gets none, even though digits follow the name.
    EXPECT_NE(written.str().find("\nID=Hyla_sp 12\nAGE=0\n"), std::string::npos);

    // A text table names the species up to the identifier's first digit: the rest follows a "/".
    RunSettings text;
    text.dataFormat = DataFormat::Text;
    text.textLandmarkCount = 1;
    text.textDimensionCount = 2;
    const Dataset fromText =
        readData("ID Age X1 Y1\nRhinella12 1 0.1 0.2\nBufo/23 2 3 4\nHyla 3 5 6\n007 4 7 8\n", text);
    const Dataset textBack = readBack(fromText);
    expectSameSpecimens(textBack, fromText);
    // Rhinella12 is cut before its first digit and gains a slash, Bufo/23 keeps its single one,
    // Hyla has no digit and so no slash, and 007 starts with a digit, which leaves nothing before
    // the slash.
    EXPECT_EQ(textBack.specimens[0].identifier, "Rhinella/12");
    EXPECT_EQ(textBack.specimens[1].identifier, "Bufo/23");
    EXPECT_EQ(textBack.specimens[2].identifier, "Hyla");
    EXPECT_EQ(textBack.specimens[3].identifier, "/007");
}

} // namespace
} // namespace vorlan
