/*
 * Feeds literal log text through string streams to the readers that fill an
 * AncestralReconstruction, and compares the stored values or the exact error text. The node-number
 * log fills tntToNode, which the landmark and ages readers need beforehand to store each line
 * under our node number, so the tests of those two set it by hand. The landmark reader also needs
 * the onset and offset positions, which decide the stages a node covers. Failures take two forms:
 * a RunError whose message names the log, or, for a block short of landmarks, a false return with
 * text on the console. The file names passed in serve the messages; the text comes from the
 * stream.
 */
#include "tnt/tnt_logs.h"

#include "core/errors.h"
#include "tnt_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

namespace vorlan {
namespace {

using testing::datasetOfSpecies;
using testing::treeFromParents;

// ((2 3) (0 1)): our node 5 is (2 3) and 6 is (0 1); TNT, numbering from the terminals up, calls
// (0 1) node 5 and (2 3) node 6.
Tree swappedTree() {
    // Entry i is the parent of node i and -1 marks the root, node 4. Terminals 0 and 1 hang from
    // 6, terminals 2 and 3 from 5. The two internal nodes trade numbers with TNT's, so a reader
    // that forgot to translate would put values under the wrong node.
    return treeFromParents(4, {6, 6, 5, 5, -1, 4, 4});
}

// Turns a thrown RunError into its text so that a test can compare whole messages. A read that
// succeeds gives "no error", which matches none of the expected messages; an exception of another
// type passes through and fails the test.
std::string errorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const RunError& error) {
        return error.what();
    }
    return "no error";
}

// The root line "4 4" comes first, then one "_nd" line per other internal node; blank lines and
// leading blanks are passed over. Exchanging 5 and 6 is its own inverse, so both tables hold the
// same values, and terminals map to themselves.
TEST(TntNodeNumbers, MapsTntNumbersToOursBothWays) {
    const Tree tree = swappedTree();
    std::istringstream log("\n4 4\n\n  5_nd 6\n6_nd 5\n");
    AncestralReconstruction r;
    readTntNodeNumbers(log, "trans.tmp", tree, r);
    EXPECT_EQ(r.tntToNode, (std::vector<int>{0, 1, 2, 3, 4, 6, 5}));
    EXPECT_EQ(r.nodeToTnt, (std::vector<int>{0, 1, 2, 3, 4, 6, 5}));
}

// With two terminals the root, node 2, is the only internal node, so the log is complete after its
// first line and no "_nd" line may be demanded.
TEST(TntNodeNumbers, ReadsTheRootAloneForTwoSpecies) {
    std::istringstream log("2 2\n");
    AncestralReconstruction r;
    readTntNodeNumbers(log, "trans.tmp", treeFromParents(2, {2, 2, -1}), r);
    EXPECT_EQ(r.tntToNode, (std::vector<int>{0, 1, 2}));
}

TEST(TntNodeNumbers, RejectsLogsThatEndEarlyOrDoNotScan) {
    // Besides text that does not scan, the cases refuse numbers that would break the one-to-one
    // mapping: 5 given twice on the left, 6 given twice on the right, 9 beyond the highest node 6,
    // and 2, which is a terminal. Lines are counted from 1, and the message names the line where
    // the conflict shows, so a repeat is reported at its second occurrence.
    const std::pair<const char*, const char*> cases[] = {
        {"", "\nError. TNT log \"trans.tmp\" ends before it is complete"},
        {"4 4\n5_nd 6\n", "\nError. TNT log \"trans.tmp\" ends before it is complete"},
        {"4 4\nnode 6\n6_nd 5\n", "\nError. TNT log \"trans.tmp\" could not be read at line 2"},
        {"4 4\n5_nd\n6_nd 5\n", "\nError. TNT log \"trans.tmp\" could not be read at line 2"},
        {"4 4\n5_nd 6\n5_nd 5\n", "\nError. TNT log \"trans.tmp\" could not be read at line 3"},
        {"4 4\n5_nd 6\n6_nd 6\n", "\nError. TNT log \"trans.tmp\" could not be read at line 3"},
        {"4 4\n9_nd 6\n6_nd 5\n", "\nError. TNT log \"trans.tmp\" could not be read at line 2"},
        {"4 4\n5_nd 2\n6_nd 5\n", "\nError. TNT log \"trans.tmp\" could not be read at line 2"},
        // Node numbers are whole numbers: out of range, written as reals or as nan, they do not scan.
        {"4 4\n5_nd 99999999999999999999\n6_nd 5\n",
         "\nError. TNT log \"trans.tmp\" could not be read at line 2"},
        {"4 4\n5_nd 6\n6_nd 1e999\n", "\nError. TNT log \"trans.tmp\" could not be read at line 3"},
        {"nan nan\n5_nd 6\n6_nd 5\n", "\nError. TNT log \"trans.tmp\" could not be read at line 1"},
        // A digit garbled into another character ends the number early.
        {"4 4\n5_nd 6#\n6_nd 5\n", "\nError. TNT log \"trans.tmp\" could not be read at line 2"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        std::istringstream log(text);
        AncestralReconstruction r;
        EXPECT_EQ(errorOf([&] { readTntNodeNumbers(log, "trans.tmp", swappedTree(), r); }), message);
    }
}

// The flags lie node by node, seven stages to a row. A node covers the stages s with onset <= s <
// offset: 2 to 5 gives stages 2, 3 and 4, 0 to 7 gives the full row, and equal positions 3 and 3
// give none.
TEST(CoveredStages, CoverFromTheOnsetUpToBeforeTheOffset) {
    AncestralReconstruction r;
    r.onsetPosition = {2.0, 0.0, 3.0};
    r.offsetPosition = {5.0, 7.0, 3.0};
    markCoveredStages(r, 3, 7);
    const std::vector<unsigned char> expected = {0, 0, 1, 1, 1, 0, 0, //
                                                 1, 1, 1, 1, 1, 1, 1, //
                                                 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(r.coveredStages, expected);
}

// Two species: the root (node 2) is the only internal node and covers stages 1 and 2 of 3.
class TwoSpeciesLandmarkLog : public ::testing::Test {
  protected:
    // The six rows are two species times three stages, at species * 3 + stage. Only landmark 1 is
    // filled, with values that differ by row, so a wrong row shows up: species 1 at stage 2 is row
    // 5, holding 5.5, 6.5 and 7.5. The z is set although the dataset has two dimensions, to check
    // that terminals are copied whole.
    TwoSpeciesLandmarkLog()
        : data(datasetOfSpecies({"A", "B"}, 2, 2)), tree(treeFromParents(2, {2, 2, -1})),
          speciesStages(6, 2) {
        r.onsetPosition = {0.0, 1.0, 1.0};
        r.offsetPosition = {3.0, 3.0, 3.0};
        r.tntToNode = {0, 1, 2};
        for (int i = 0; i < 6; ++i) {
            speciesStages[i][1] = {i + 0.5, i + 1.5, i + 2.5};
        }
    }
    // Each call reads a fresh stream, but r and console live as long as the test: console text
    // adds up over several reads, and r keeps what an earlier read stored. The 3 is the stage
    // count.
    bool read(const std::string& text) {
        std::istringstream log(text);
        return readTntLandmarkLog(log, "chg_2melko.tmp", data, tree, speciesStages, 3, r, console);
    }
    Dataset data;
    Tree tree;
    ConfigurationTable speciesStages;
    AncestralReconstruction r;
    std::ostringstream console;
};

// A line holding TOTAL opens each stage's block, and one more closes the report; text before the
// first is skipped, and the word may stand inside a line. Stage 0 lies before the root's onset of
// 1, so its line needs no coordinates and the stored shape stays zero.
TEST_F(TwoSpeciesLandmarkLog, ReadsOneNodeLinePerBlockAndSkipsStagesTheNodeDoesNotCover) {
    ASSERT_TRUE(read("Landmark report\n\nChar. 0 TOTAL 12.5\n2\n TOTAL 3\n2 10,20 30,40\nTOTAL 4\n"
                     "2   -1e1,+2   5.5,6.5\nTOTAL 19.5\n"));
    EXPECT_EQ(console.str(), "");
    EXPECT_FALSE(r.hasStage(2, 0));
    EXPECT_EQ(r.nodeStage(2, 0)[0].x, 0.0);
    EXPECT_EQ(r.nodeStage(2, 1)[0].y, 20.0);
    EXPECT_EQ(r.nodeStage(2, 1)[1].x, 30.0);
    EXPECT_EQ(r.nodeStage(2, 2)[0].x, -10.0);
    EXPECT_EQ(r.nodeStage(2, 2)[0].y, 2.0);
    EXPECT_EQ(r.nodeStage(2, 2)[1].y, 6.5);
    // Terminals hold the species' stage means, z included.
    EXPECT_EQ(r.nodeStage(1, 2)[1].z, 5.5 + 2.0);
    EXPECT_EQ(r.nodeStage(0, 0)[1].x, 0.5);
}

// Every form of number that strtod reads keeps its value: plain and long decimals, exponents,
// signs, hexadecimal, blanks after the comma, values that round at the last bit.
TEST_F(TwoSpeciesLandmarkLog, ReadsEachNumberToStrtodsValue) {
    const char* const numbers[] = {"-0.612738",
                                   "-0",
                                   "+.5",
                                   "7.",
                                   "0.1234567890123456789",
                                   "123456789012345678",
                                   "2.5e-3",
                                   "1E+2",
                                   "9007199254740993",
                                   "0x1p-2",
                                   "-0X1.8p1",
                                   "4.9406564584124654e-324",
                                   "1.7976931348623157e308",
                                   "0.30000000000000004"};
    // Each number is placed three times so that it ends in three ways: before a comma, before a
    // blank, and at the end of the line. The second copy also follows a blank after its comma.
    for (const char* number : numbers) {
        SCOPED_TRACE(number);
        const std::string text = number;
        ASSERT_TRUE(read("TOTAL 1\n2\nTOTAL 2\n2 " + text + ", " + text + " 1," + text +
                         "\nTOTAL 3\n2 1,2 3,4\nTOTAL 4\n"));
        // Bits are compared because == would accept 0 for "-0". The list also reaches the edges of
        // double: 9007199254740993 is 2^53 + 1, halfway between two doubles, and rounds to
        // 9007199254740992; 4.94e-324 is the smallest subnormal and 1.797e308 the largest finite
        // value.
        const double expected = std::strtod(number, nullptr);
        for (const double value : {r.nodeStage(2, 1)[0].x, r.nodeStage(2, 1)[0].y, r.nodeStage(2, 1)[1].y}) {
            EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value;
        }
    }
}

TEST_F(TwoSpeciesLandmarkLog, ReportsABlockWithTooFewLandmarks) {
    EXPECT_FALSE(read("TOTAL 1\n2\nTOTAL 2\n2 10,20\nTOTAL 3\n2 1,2 3,4\nTOTAL 4\n"));
    EXPECT_EQ(console.str(), "Error! Configuration 1 has less than 2 lands (line 4)"
                             "\n Error reading tmp data at line 4 ");
}

TEST_F(TwoSpeciesLandmarkLog, RejectsLogsThatEndEarlyOrDoNotScan) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "\nError. TNT log \"chg_2melko.tmp\" ends before it is complete"},
        {"TNT could not read the data\n", "\nError. TNT log \"chg_2melko.tmp\" ends before it is complete"},
        {"TOTAL 1\n2 1,2 3,4\nTOTAL 2\n2 1,2 3,4\n",
         "\nError. TNT log \"chg_2melko.tmp\" ends before it is complete"},
        {"TOTAL 1\n2 1,2 3,4\nTOTAL 2\n2 1,2 3,4\nsomething else\n2 1,2 3,4\nTOTAL\n",
         "\nError. TNT log \"chg_2melko.tmp\" could not be read at line 5"},
        {"TOTAL 1\n2\nTOTAL 2\n2 1.5 2.5\nTOTAL\n2 1,2 3,4\nTOTAL\n",
         "\nError. TNT log \"chg_2melko.tmp\" could not be read at line 4"},
        {"TOTAL 1\n2\nTOTAL 2\n2 1,x 3,4\nTOTAL\n2 1,2 3,4\nTOTAL\n",
         "\nError. TNT log \"chg_2melko.tmp\" could not be read at line 4"},
        {"TOTAL 1\n2\nTOTAL 2\n2 1,2 3,4\nTOTAL\n2 1,2 3.#5,4\nTOTAL\n",
         "\nError. TNT log \"chg_2melko.tmp\" could not be read at line 6"},
        {"TOTAL 1\n2\nTOTAL 2\n2 1,2 3,4#\nTOTAL\n2 1,2 3,4\nTOTAL\n",
         "\nError. TNT log \"chg_2melko.tmp\" could not be read at line 4"},
        // Cut inside the last number: the line that closes the report is missing.
        {"TOTAL 1\n2\nTOTAL 2\n2 1,2 3,4\nTOTAL\n2 1,2 3,4",
         "\nError. TNT log \"chg_2melko.tmp\" ends before it is complete"},
        {"TOTAL 1\n2\nTOTAL 2\n2 1,2 3,4\nTOTAL\n2 1,2 3,4\nTNT ends\n",
         "\nError. TNT log \"chg_2melko.tmp\" could not be read at line 7"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(errorOf([&] { read(text); }), message);
    }
}

// Numbers of a stage the node covers must be finite; a "nan" where a landmark should start is a
// block with too few landmarks, as for any other text there.
TEST_F(TwoSpeciesLandmarkLog, RejectsNumbersThatAreNotFinite) {
    const std::string before = "TOTAL 1\n2\nTOTAL 2\n";
    const std::string after = "\nTOTAL 3\n2 1,2 3,4\nTOTAL 4\n";
    const std::string notFinite =
        "\nError. TNT log \"chg_2melko.tmp\" holds a number that is not finite at line 4";
    const std::pair<const char*, std::string> cases[] = {
        {"2 -inf,2 3,4", notFinite},      {"2 1,2 +INF,4", notFinite},  {"2 1,nan 3,4", notFinite},
        {"2 1,2 3,-nan(0x8)", notFinite}, {"2 1e999,2 3,4", notFinite}, {"2 1,2 3,-2.5e+309", notFinite},
        {"2 1,2 3,infinity", notFinite},
    };
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(errorOf([&] { read(before + line + after); }), message);
    }
    // The reads above threw without writing to the console, so it holds this one message. As the
    // first coordinate "nan" means that no landmark starts there, whereas "-inf" in the same place
    // is refused as not finite.
    EXPECT_FALSE(read(before + "2 nan,1 3,4" + after));
    EXPECT_EQ(console.str(), "Error! Configuration 1 has less than 2 lands (line 4)"
                             "\n Error reading tmp data at line 4 ");
    // A line of a stage the node does not cover is passed over unread, as before.
    EXPECT_TRUE(read("TOTAL 1\n2 nan,nan inf,inf\nTOTAL 2\n2 1,2 3,4" + after));
    // Values that underflow are finite: they read as zero.
    EXPECT_TRUE(read(before + "2 1e-999,2 3,4" + after));
    // The read just before stored 1 in this place, so the zero comes from 1e-999 itself. strtod
    // signals a range error for underflow as well as overflow, and only overflow may be refused.
    EXPECT_EQ(r.nodeStage(2, 1)[0].x, 0.0);
}

TEST(TntLandmarkLog, ReadsNodeLinesInTntOrderAndThreeDimensions) {
    const Tree tree = swappedTree();
    const Dataset data = datasetOfSpecies({"A", "B", "C", "D"}, 1, 3);
    AncestralReconstruction r;
    r.onsetPosition.assign(7, 0.0);
    r.offsetPosition.assign(7, 1.0);
    // The node lines follow TNT's numbers, 4, 5, 6, and this table sends them to our nodes 4, 6
    // and 5. With positions 0 and 1 each node covers the single stage, so each line must carry its
    // three coordinates.
    r.tntToNode = {0, 1, 2, 3, 4, 6, 5};
    const ConfigurationTable speciesStages(4, 1);
    std::istringstream log("TOTAL\n4 1,2,3\n5 4,5,6\n6 7,8,9\nTOTAL\n");
    std::ostringstream console;
    ASSERT_TRUE(readTntLandmarkLog(log, "chg_2melko.tmp", data, tree, speciesStages, 1, r, console));
    EXPECT_EQ(r.nodeStage(4, 0)[0].z, 3.0);
    EXPECT_EQ(r.nodeStage(6, 0)[0].x, 4.0); // TNT's node 5
    EXPECT_EQ(r.nodeStage(5, 0)[0].z, 9.0); // TNT's node 6
}

// Each line of the landmark report and of the ages log carries its node's number: a duplicated or
// swapped line is refused naming the file, where read by its place it would give one node's
// shape or ages to another.
TEST(TntLogs, RefuseALineDuplicatedOrSwapped) {
    const Tree tree = swappedTree();
    const Dataset data = datasetOfSpecies({"A", "B", "C", "D"}, 1, 3);
    AncestralReconstruction r;
    r.onsetPosition.assign(7, 0.0);
    r.offsetPosition.assign(7, 1.0);
    r.tntToNode = {0, 1, 2, 3, 4, 6, 5};
    const ConfigurationTable speciesStages(4, 1);
    const std::pair<std::string, std::string> landmarkCases[] = {
        {"TOTAL\n4 1,2,3\n4 1,2,3\n6 7,8,9\nTOTAL\n", "node 4 at line 3, where node 5 was due"},
        {"TOTAL\n4 1,2,3\n6 7,8,9\n5 4,5,6\nTOTAL\n", "node 6 at line 3, where node 5 was due"},
        {"TOTAL\nnode 1,2,3\n5 4,5,6\n6 7,8,9\nTOTAL\n", ""},
    };
    // An empty fault marks the case whose line has no number at all and so fails to scan. The
    // numbers in the other messages are the log's own, not ours: the "node 5" that was due is our
    // node 6.
    for (const auto& [text, fault] : landmarkCases) {
        SCOPED_TRACE(text);
        std::istringstream log(text);
        std::ostringstream console;
        const std::string message = fault.empty()
                                        ? "\nError. TNT log \"chg_2melko.tmp\" could not be read at line 2"
                                        : "\nError. TNT log \"chg_2melko.tmp\" gives " + fault +
                                              ": a line is missing, repeated or out of order";
        EXPECT_EQ(errorOf([&] {
                      readTntLandmarkLog(log, "chg_2melko.tmp", data, tree, speciesStages, 1, r, console);
                  }),
                  message);
    }
    const std::pair<std::string, std::string> agesCases[] = {
        {"0 1 2\n1 1 2\n1 1 2\n3 1 2\n4 1 2\n5 1 2\n6 1 2\n", "node 1 at line 3, where node 2 was due"},
        {"0 1 2\n1 1 2\n2 1 2\n3 1 2\n4 1 2\n6 1 2\n5 1 2\n", "node 6 at line 6, where node 5 was due"},
    };
    for (const auto& [text, fault] : agesCases) {
        SCOPED_TRACE(text);
        std::istringstream log(text);
        EXPECT_EQ(errorOf([&] { readTntAges(log, "cont.tmp", tree, r); }),
                  "\nError. TNT log \"cont.tmp\" gives " + fault +
                      ": a line is missing, repeated or out of order");
    }
}

// Each line gives node, onset age and offset age. TNT's node 5 has -10 and 8, which land at index
// 6, while 9 and 10 of its node 6 land at index 5. The blank line and the brace after the last
// number are accepted.
TEST(TntAges, StoresEveryNodesAgesUnderOurNumber) {
    AncestralReconstruction r;
    r.tntToNode = {0, 1, 2, 3, 4, 6, 5};
    std::istringstream log("0 1 2\n1 1.5 2.5\n2 3 4\n3 5 6\n4 0.5 7\n\n5 -1E1 8\n6 9 10}\n");
    readTntAges(log, "cont.tmp", swappedTree(), r);
    EXPECT_EQ(r.nodeOnsetAge, (std::vector<double>{1, 1.5, 3, 5, 0.5, 9, -10}));
    EXPECT_EQ(r.nodeOffsetAge, (std::vector<double>{2, 2.5, 4, 6, 7, 10, 8}));
}

TEST(TntAges, RejectsLogsThatEndEarlyOrDoNotScan) {
    // A line with one age missing is refused at that line; the next line's numbers are not drawn
    // in to fill the gap. In the last case all seven nodes are present, but the text stops without
    // a line end, which is what reveals the cut number.
    const std::pair<const char*, const char*> cases[] = {
        {"0 1 2\n1 1 2\n", "\nError. TNT log \"cont.tmp\" ends before it is complete"},
        {"0 1 2\n1 1 2\n2 1\n3 1 2\n4 1 2\n5 1 2\n6 1 2\n",
         "\nError. TNT log \"cont.tmp\" could not be read at line 3"},
        {"0 1 2\n1 nan 2\n2 1 2\n3 1 2\n4 1 2\n5 1 2\n6 1 2\n",
         "\nError. TNT log \"cont.tmp\" holds a number that is not finite at line 2"},
        {"0 1 2\n1 1 2\n2 1 2\n3 1 -inf\n4 1 2\n5 1 2\n6 1 2\n",
         "\nError. TNT log \"cont.tmp\" holds a number that is not finite at line 4"},
        {"0 1 2\n1 1 2\n2 1 2\n3 1 2\n4 1 2\n5 1e999 2\n6 1 2\n",
         "\nError. TNT log \"cont.tmp\" holds a number that is not finite at line 6"},
        {"0 1 2\n1 1 2\n2 1 2\n3 1 2\n4 1 2\n5 1 2\n6 INFINITY 2}\n",
         "\nError. TNT log \"cont.tmp\" holds a number that is not finite at line 7"},
        {"0 1 2\n1 1 2\n2 1 2.#5\n3 1 2\n4 1 2\n5 1 2\n6 1 2\n",
         "\nError. TNT log \"cont.tmp\" could not be read at line 3"},
        // Cut inside the last number of the last line: "2.5" read as "2." would pass.
        {"0 1 2\n1 1 2\n2 1 2\n3 1 2\n4 1 2\n5 1 2\n6 1 2.",
         "\nError. TNT log \"cont.tmp\" ends before it is complete"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        std::istringstream log(text);
        AncestralReconstruction r;
        // The mapping must be in place before the read, because the reader stores ages through it;
        // a new reconstruction per case keeps ages from an earlier, partly read log out of the
        // next.
        r.tntToNode = {0, 1, 2, 3, 4, 6, 5};
        EXPECT_EQ(errorOf([&] { readTntAges(log, "cont.tmp", swappedTree(), r); }), message);
    }
}

} // namespace
} // namespace vorlan
