#include "stages/gapped_data_sets.h"

#include "core/error_text.h"
#include "core/text_format.h"
#include "data/tps_reader.h"
#include "stages_test_data.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vorlan {
namespace {

using testing::addSpecimen;
using testing::emptyDataset;

TEST(GappedDataSets, FileNamesCarryTheGappingFactorAndTheDataSet) {
    EXPECT_EQ(gappedDataSetName(5, 12), "5_12_ONEsps_gapped_frag.tps");
    EXPECT_EQ(gappedDataSetName(25, 0), "25_0_ONEsps_gapped_frag.tps");
}

TEST(GappedDataSets, GapLengthsFollowTheGappingFactor) {
    struct Case {
        int gappingFactor;
        double minAge, maxAge;
        double eachGap;
    };
    const Case cases[] = {
        {5, 0.0, 30.0, 1.0},    // a thirtieth of the range each, a fifth in all
        {25, 0.0, 600.0, 25.0}, // 25/600 of the range each, a quarter in all
        {9, 10.0, 64.0, 1.0},   // below 10: the range divided by N
        {10, 10.0, 70.0, 1.0},  // from 10 on: N per cent of the range
        {1, 2.0, 8.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gappingFactor);
        EXPECT_DOUBLE_EQ(totalGapLength(c.minAge, c.maxAge, c.gappingFactor) / kGapsPerSpecies, c.eachGap);
    }
}

std::vector<int> drawsStartingWith(const std::vector<int>& first) {
    std::vector<int> draws(kGapDrawCount, 0);
    std::copy(first.begin(), first.end(), draws.begin());
    return draws;
}

// Gaps of 5 on the range 0 to 100. 96 would end past 100 and is drawn again; 3 starts inside
// [0, 5], 5 on its end, 17 ends inside [20, 25] and 9 starts inside [6, 11]: each is replaced
// by the next draw.
TEST(GappedDataSets, GapsAreDrawnAgainWhenTheyEndPastTheRangeOrOverlap) {
    const std::optional<GapSet> gaps =
        placeGaps(0.0, 100.0, 30.0, drawsStartingWith({96, 0, 3, 5, 6, 20, 17, 9, 30, 40, 50}));
    ASSERT_TRUE(gaps.has_value());
    const double starts[] = {0, 6, 20, 30, 40, 50};
    for (int g = 0; g < kGapsPerSpecies; ++g) {
        SCOPED_TRACE(g);
        EXPECT_DOUBLE_EQ((*gaps)[static_cast<std::size_t>(g)].start, starts[g]);
        EXPECT_DOUBLE_EQ((*gaps)[static_cast<std::size_t>(g)].end, starts[g] + 5.0);
    }
}

// Every draw falls at the start of the range: one gap fits, never six, from any start offset.
TEST(GappedDataSets, GapsThatNeverFitAbandonTheDataSet) {
    EXPECT_FALSE(placeGaps(0.0, 100.0, 30.0, drawsStartingWith({})).has_value());
    Dataset data = emptyDataset(1, 2);
    addSpecimen(data, "A", 0.0, {{0, 0, 0}});
    addSpecimen(data, "A", 100.0, {{1, 0, 0}});
    data.species[0].minAge = 0.0;
    data.species[0].maxAge = 100.0;
    std::ostringstream out;
    EXPECT_FALSE(writeGappedDataSet(out, data, 5, drawsStartingWith({})));
    EXPECT_EQ(out.str(), "");
}

// Four species on the range 0 to 60 with gaps of 5 at 6, 12, 18, 24, 30 and 36; the shape of a
// specimen is its age. Labels come as the readers leave them: with their line end from a TPS
// file (either kind), without one from the interpolation.
Dataset fourSpeciesWithLabels() {
    Dataset data = emptyDataset(1, 2);
    const struct {
        const char* species;
        double age;
        const char* label;
    } specimens[] = {
        {"A", 0, "a0\n"},     {"A", 8, "a8\n"},     {"A", 60, "a60\n"},  {"B", 0, "b0\n"},
        {"B", 20, "1002"},    {"B", 60, "b60\n"},   {"C", 0, "young\n"}, {"C", 8, "in\n"},
        {"C", 11, "end\r\n"}, {"C", 12, "start\n"}, {"C", 20, "1005"},   {"C", 45, "1010"},
        {"C", 60, "old\n"},   {"D", 0, "d0\n"},     {"D", 33, "d33\n"},  {"D", 60, "d60\n"},
    };
    for (const auto& specimen : specimens) {
        addSpecimen(data, specimen.species, specimen.age, {{specimen.age, 1.0, 0.0}});
        data.specimens.back().label = specimen.label;
    }
    for (int s = 0; s < 4; ++s) {
        Species& species = data.species[static_cast<std::size_t>(s)];
        species.minAge = 0.0;
        species.maxAge = 60.0;
        species.minAgeSpecimen = species.specimenIndex.front();
        species.maxAgeSpecimen = species.specimenIndex.back();
    }
    return data;
}

// Six gaps of a sixth of the range (factor 1) or of 16.5 per cent of it (99) leave no room between
// them at whole per cents; factors 2 to 95 do.
TEST(GappedDataSets, SomeFactorsLeaveNoRoomForSixGaps) {
    for (const int factor : {1, 97, 99, 150}) {
        EXPECT_FALSE(gapsCanFit(3.7, 52.1, factor)) << factor;
    }
    for (const int factor : {2, 5, 10, 60, 95}) {
        EXPECT_TRUE(gapsCanFit(3.7, 52.1, factor)) << factor;
    }
    Dataset data = fourSpeciesWithLabels();
    EXPECT_EQ(testing::errorText([&] { requireGapsFit(data, 99); }),
              "\nError. No gapped data set can be made: six gaps of factor 99 do not fit in the age range of "
              "species A");
    EXPECT_EQ(testing::errorText([&] { requireGapsFit(data, 5); }), "<no error>");
}

const std::vector<int> kGapsAt6To36 = drawsStartingWith({10, 20, 30, 40, 50, 60});

std::string record(const char* species, const char* label, double age) {
    return formatText("LM=1\n%f 1.000000\nID=%s/%s\nAge=%f\n", age, species, label, age);
}

// Species A and B keep every specimen; C and D lose those strictly inside a gap (8, 20 and 33),
// and keep those on a gap's end (11) or start (12).
TEST(GappedDataSets, LeavesOutTheSpecimensInsideTheGapsFromTheThirdSpeciesOn) {
    const Dataset data = fourSpeciesWithLabels();
    std::ostringstream out;
    EXPECT_TRUE(writeGappedDataSet(out, data, 2, kGapsAt6To36));
    EXPECT_EQ(out.str(), record("A", "a0", 0) + record("A", "a8", 8) + record("A", "a60", 60) +
                             record("B", "b0", 0) + record("B", "1002", 20) + record("B", "b60", 60) +
                             record("C", "young", 0) + record("C", "end", 11) + record("C", "start", 12) +
                             record("C", "1010", 45) + record("C", "old", 60) + record("D", "d0", 0) +
                             record("D", "d60", 60));
}

// When the youngest and oldest specimens lie inside gaps (as the first and last interpolated
// specimens can when the interpolated ones replace the real ones) they are written all the same.
TEST(GappedDataSets, TheYoungestAndOldestSpecimensAreAlwaysWritten) {
    Dataset data = fourSpeciesWithLabels();
    data.species[2].minAgeSpecimen = data.species[2].specimenIndex[1]; // aged 8
    data.species[2].maxAgeSpecimen = data.species[2].specimenIndex[4]; // aged 20
    std::ostringstream out;
    EXPECT_TRUE(writeGappedDataSet(out, data, 2, kGapsAt6To36));
    const std::string text = out.str();
    EXPECT_NE(text.find(record("C", "young", 0) + record("C", "in", 8) + record("C", "end", 11) +
                        record("C", "start", 12) + record("C", "1005", 20) + record("C", "1010", 45)),
              std::string::npos)
        << text;
}

TEST(GappedDataSets, ReadBackWithTheTpsReader) {
    const Dataset data = fourSpeciesWithLabels();
    std::stringstream file;
    ASSERT_TRUE(writeGappedDataSet(file, data, 2, kGapsAt6To36));
    Dataset read = emptyDataset(1, 2);
    readTpsData(file.str(), "gapped.tps", read);
    ASSERT_EQ(read.speciesCount(), 4);
    EXPECT_EQ(read.species[2].name, "C");
    EXPECT_EQ(read.specimensRead, 13);
    std::vector<double> agesOfC;
    for (const int record : read.species[2].specimenIndex) {
        agesOfC.push_back(read.specimens[static_cast<std::size_t>(record)].age);
        EXPECT_EQ(read.shapes[record][0].x, read.specimens[static_cast<std::size_t>(record)].age);
    }
    EXPECT_EQ(agesOfC, (std::vector<double>{0, 11, 12, 45, 60}));
}

TEST(GappedDataSets, EachDataSetDrawsItsOwnNumbersBelow100) {
    RandomGenerator random;
    const std::vector<int> first = drawGapPositions(random);
    const std::vector<int> second = drawGapPositions(random);
    ASSERT_EQ(first.size(), static_cast<std::size_t>(kGapDrawCount));
    EXPECT_NE(first, second);
    for (const int draw : first) {
        ASSERT_GE(draw, 0);
        ASSERT_LT(draw, 100);
    }
    RandomGenerator same;
    EXPECT_EQ(same.next() % 100, first[0]);
}

} // namespace
} // namespace vorlan
