// The three runs vorlan makes, on files exactly as vorlan writes them, read back with vorlan's grammar.
#include "common/xml_check.h"
#include "continuous_reconstruction.h"
#include "run_tnt.h"
#include "tree_text.h"
#include "vorlan_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tntlite {
namespace {

using namespace tntlite::testing;

// vorlan numbers ((0 1) (2 3)) with the group (2 3) as 5 and (0 1) as 6; TNT numbers (0 1) first.
const VorlanTree kFourSpecies{4, {6, 6, 5, 5, -1, 4, 4}};
const std::vector<std::string> kNames{"Alpha_one", "Beta", "Gamma", "Delta"};

// Adds the same z to every point, so {0, 0, 1, 1} with z = 0.5 becomes {0, 0, 0.5, 1, 1, 0.5}. An
// equal third coordinate changes no distance, which lets both dimensions share one set of expected
// lengths. The flat list must hold whole x, y pairs; an empty one, for a missing species, stays
// empty.
std::vector<double> lift(std::vector<double> flat, int dimension, double z) {
    if (dimension == 2) {
        return flat;
    }
    std::vector<double> out;
    for (std::size_t i = 0; i < flat.size(); i += 2) {
        out.insert(out.end(), {flat[i], flat[i + 1], z});
    }
    return out;
}

// Follows the landmark run from end to end: the data file and script go in, trans.tmp gives the
// node numbers, and chg_2melko.tmp gives the positions and the total length.
TEST(TntRuns, LandmarkRunLogsReadAsVorlanReadsThem) {
    for (const int d : {2, 3}) {
        SCOPED_TRACE("dimension " + std::to_string(d));
        const double z = 0.5;
        // Stage 0: landmark 0 at two points, landmark 1 the same everywhere. Stage 1: species 3 missing;
        // the other three form a triangle whose Fermat point is (1, 1/sqrt(3)).
        Configurations configurations{
            {lift({0, 0, 1, 1}, d, z), lift({0, 0, 1, 1}, d, z)},
            {lift({0, 0, 1, 1}, d, z), lift({2, 0, 1, 1}, d, z)},
            {lift({4, 0, 1, 1}, d, z), lift({1, 3, 1, 1}, d, z)},
            {lift({4, 0, 1, 1}, d, z), {}},
        };
        TntFolder folder;
        folder.write("run_aln.tnt", landmarkDataFile(kNames, configurations, 2, 2, d));
        folder.write("chg_2tnt.tmp", landmarkScript(kFourSpecies));
        ASSERT_EQ(folder.run({"run_aln.tnt", "chg_2tnt.tmp"}), 0) << folder.errors();
        EXPECT_EQ(folder.errors(), "");

        const std::vector<int> tntToNode = readNodeNumbers(folder.read("trans.tmp"), 4);
        // Indexed by TNT number, giving vorlan's: TNT's 5 is vorlan's 6 and the reverse, while the
        // species and the root keep their numbers.
        ASSERT_EQ(tntToNode, (std::vector<int>{0, 1, 2, 3, 4, 6, 5}));

        std::vector<std::vector<std::vector<double>>> blocks;
        ASSERT_TRUE(readLandmarkLog(folder.read("chg_2melko.tmp"), 2, 4, 2, d, blocks));
        // One block for each stage, read below as blocks[stage][line], with x and y of landmark 0
        // first.
        ASSERT_EQ(blocks.size(), 2u);
        // Lines of a block: TNT nodes 4 (the root), 5 (vorlan 6, joining 0 and 1) and 6.
        EXPECT_EQ(blocks[0][1], lift({0, 0, 1, 1}, d, z));
        EXPECT_EQ(blocks[0][2], lift({4, 0, 1, 1}, d, z));
        // The root may lie anywhere between them: it is put half way.
        EXPECT_EQ(blocks[0][0], lift({2, 0, 1, 1}, d, z));
        // The triangle is (0, 0), (2, 0), (1, 3). From (1, 0.577) the two lower corners are
        // 2/sqrt(3) away and the top 3 - 1/sqrt(3), which adds up to 3 + sqrt(3).
        const std::vector<double> fermat = blocks[1][1];
        EXPECT_NEAR(fermat[0], 1.0, 1e-9);
        EXPECT_NEAR(fermat[1], 1.0 / std::sqrt(3.0), 1e-9);
        // (2 3) lost species 3: it lies on the straight line from the Fermat point to species 2.
        const std::vector<double> lonely = blocks[1][2];
        // Any point between the Fermat point and species 2 gives the same length, so only x is
        // fixed and y is merely bounded.
        EXPECT_NEAR(lonely[0], 1.0, 1e-9);
        EXPECT_GT(lonely[1], fermat[1]);
        EXPECT_LT(lonely[1], 3.0);

        const std::vector<std::string> lines = dataLines(folder.read("chg_2melko.tmp"));
        const std::string closing = lines.back();
        // The total is the last field of the last line, so it is cut out from the final blank
        // onwards; strtod() skips that blank.
        EXPECT_NE(closing.find("TOTAL"), std::string::npos);
        // Stage 0: 4 + 0; stage 1: the Fermat tree (3 + sqrt 3) + 0.
        EXPECT_NEAR(std::strtod(closing.substr(closing.rfind(' ')).c_str(), nullptr), 7.0 + std::sqrt(3.0),
                    1e-9);
    }
}

// Linear parsimony has an optimal reconstruction using only terminal values: try them all.
double bruteForceLength(const Tree& tree, const std::vector<double>& values) {
    // With 4 terminals and 3 inner nodes this makes 4 * 4 * 4 = 64 trials. The number grows as a
    // power of the inner nodes, so it suits small trees only. Every terminal needs a value, as
    // each one is tried at the inner nodes.
    const int internal = tree.nodeCount() - tree.taxonCount;
    std::vector<double> x(values);
    // Terminals come first in the numbering, so resizing keeps their values and adds room for the
    // inner nodes behind them.
    x.resize(static_cast<std::size_t>(tree.nodeCount()));
    double best = 1e300;
    std::vector<int> choice(static_cast<std::size_t>(internal), 0);
    for (;;) {
        for (int i = 0; i < internal; ++i) {
            x[static_cast<std::size_t>(tree.taxonCount + i)] =
                values[static_cast<std::size_t>(choice[static_cast<std::size_t>(i)])];
        }
        double length = 0.0;
        for (int v = 0; v < tree.nodeCount(); ++v) {
            // The root has parent -1 and so no branch of its own.
            if (tree.parent[static_cast<std::size_t>(v)] >= 0) {
                length += std::fabs(x[static_cast<std::size_t>(v)] -
                                    x[static_cast<std::size_t>(tree.parent[static_cast<std::size_t>(v)])]);
            }
        }
        best = std::min(best, length);
        int i = 0;
        // Counts like an odometer, with choice holding one digit per inner node: a digit that
        // reaches taxonCount goes back to 0 and carries to the next. With 3 terminals and 2 inner
        // nodes, (2, 0) is followed by (0, 1). A carry past the last digit means that every
        // combination has been tried.
        while (i < internal && ++choice[static_cast<std::size_t>(i)] == tree.taxonCount) {
            choice[static_cast<std::size_t>(i++)] = 0;
        }
        if (i == internal) {
            return best;
        }
    }
}

// Sums the absolute differences along the branches. It reads only the parents and the node count,
// so any numbering will do as long as x uses the same one as the tree.
double reconstructionLength(const Tree& tree, const std::vector<double>& x) {
    double length = 0.0;
    for (int v = 0; v < tree.nodeCount(); ++v) {
        if (tree.parent[static_cast<std::size_t>(v)] >= 0) {
            length += std::fabs(x[static_cast<std::size_t>(v)] -
                                x[static_cast<std::size_t>(tree.parent[static_cast<std::size_t>(v)])]);
        }
    }
    return length;
}

TEST(TntRuns, ContinuousReconstructionIsMostParsimonious) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> value(0, 20);
    for (int trial = 0; trial < 60; ++trial) {
        // Cycles through 3, 4, 5 and 6 terminals, few enough for the brute force.
        const int taxa = 3 + trial % 4;
        const Tree tree = treeFromText(randomTreeText(taxa, random), taxa);
        std::vector<double> values;
        for (int t = 0; t < taxa; ++t) {
            // Multiples of 0.5 from 0 to 10 are exact in binary, and with so few distinct values
            // ties are common.
            values.push_back(value(random) * 0.5);
        }
        const std::vector<double> x =
            reconstructContinuous(tree, values, std::vector<char>(values.size(), 1));
        for (int t = 0; t < taxa; ++t) {
            EXPECT_EQ(x[static_cast<std::size_t>(t)], values[static_cast<std::size_t>(t)]);
        }
        // Only the lengths are compared, because different reconstructions can be equally short.
        EXPECT_NEAR(reconstructionLength(tree, x), bruteForceLength(tree, values), 1e-12)
            << "trial " << trial;
    }
}

TEST(TntRuns, AgesRunWritesOneLinePerNode) {
    const std::vector<double> onset{1.0, 2.5, 4.0, 0.25};
    const std::vector<double> offset{5.0, 9.0, 6.125, 7.0};
    TntFolder folder;
    folder.write("ages.tmp", agesScript(kFourSpecies, kNames, onset, offset));
    // The same file is given as both arguments, yet cont.tmp must hold a single set of lines: 7,
    // for 4 species and 3 inner nodes.
    ASSERT_EQ(folder.run({"ages.tmp", "ages.tmp"}), 0) << folder.errors();
    const std::vector<std::string> lines = dataLines(folder.read("cont.tmp"));
    ASSERT_EQ(lines.size(), 7u);
    // TNT numbering of this tree, as the landmark run reports it.
    const std::vector<int> tntToNode{0, 1, 2, 3, 4, 6, 5};
    std::vector<double> onsetAt(7), offsetAt(7);
    for (int i = 0; i < 7; ++i) {
        int number = -1;
        double a = 0.0, b = 0.0;
        ASSERT_EQ(std::sscanf(lines[static_cast<std::size_t>(i)].c_str(), "%i%lG%lG", &number, &a, &b), 3);
        EXPECT_EQ(number, i);
        onsetAt[static_cast<std::size_t>(tntToNode[static_cast<std::size_t>(i)])] = a;
        offsetAt[static_cast<std::size_t>(tntToNode[static_cast<std::size_t>(i)])] = b;
    }
    const Tree tree = treeFromText("((0 1) (2 3))", 4);
    // The same tree in vorlan's numbering for the lengths: parents of vorlan nodes.
    Tree vorlan = tree;
    // Only the parents are replaced; the child lists still follow the other numbering, so this
    // tree is fit for reconstructionLength() but not for code that walks down from the root.
    vorlan.parent = kFourSpecies.parent;
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(onsetAt[static_cast<std::size_t>(s)], onset[static_cast<std::size_t>(s)]);
    }
    // The brute force may use the tree in its own numbering, since the shape and the species
    // numbers are the same. For the onsets the shortest length is 1.5 + 3.75 = 5.25: the ranges of
    // the two pairs overlap, so the branches at the root cost nothing.
    EXPECT_NEAR(reconstructionLength(vorlan, onsetAt), bruteForceLength(tree, onset), 1e-12);
    EXPECT_NEAR(reconstructionLength(vorlan, offsetAt), bruteForceLength(tree, offset), 1e-12);
}

TEST(TntRuns, DrawingRunWritesWellFormedSvg) {
    // The first two names hold characters that XML must escape, and the third an underscore that
    // is drawn as a blank.
    const std::vector<std::string> names{"A&B", "C<d>", "Tursiops_truncatus"};
    Configurations configurations(3, {{0.0, 0.0}});
    TntFolder folder;
    folder.write("run_aln.tnt", landmarkDataFile(names, configurations, 1, 1, 2));
    folder.write("run_tags_offset.tre", "\n tread (0=(255,0,0)/Nd0|  (1=(0,0,255)/Nd1|25%\\-/1.5  "
                                        "2=(0,0,0)/Nd2|-33%|0%\\90/2.0 )=(127,0,0)/Nd4|12%\\-/1.0 )= ; \n");
    folder.write("svg.tmp",
                 "ttag &run_offset_tree.svg bheight 40   legup 10   txtsep 20  blength 80  color "
                 "caption In Color Changes at the End of the Ontogeny. Blue= Extended trajectories, "
                 "Red= Truncated trajectories ;zz;  ");
    // The order of the arguments counts: the matrix supplies the names, the tagged tree refers to
    // its terminals by number, and the script then draws that tree.
    ASSERT_EQ(folder.run({"run_aln.tnt", "run_tags_offset.tre", "svg.tmp"}), 0) << folder.errors();
    const std::string svg = folder.read("run_offset_tree.svg");
    EXPECT_TRUE(vorlan::testing::isWellFormedXml(svg));
    for (const char* expected :
         {"A&amp;B", "C&lt;d&gt;", "Tursiops truncatus", "Nd1|25%\\-/1.5", "rgb(0,0,255)", "rgb(127,0,0)",
          "font-style=\"italic\"", "Red= Truncated trajectories</text>"}) {
        EXPECT_NE(svg.find(expected), std::string::npos) << expected;
    }
}

TEST(TntRuns, FailuresNameTheFileAndLine) {
    // A valid matrix of three taxa with one landmark, so that the scripts run after it fail
    // through their own contents.
    const std::string data = "\nmxram 300;\nxread\n1 3\n&[landmark 2d]\na 0,0 \nb 1,0 \nc 0,1 \n;\n";
    struct Failure {
        const char* name;
        std::string script;
        std::vector<std::string> arguments;
        const char* expected;
    };
    const std::vector<Failure> failures = {
        {"unknown command", "\nwarn-;\nfrobnicate 3 ;\n", {"data.tnt", "script.tmp"}, "script.tmp, line 3"},
        {"unreadable file", "", {"data.tnt", "absent.tmp"}, "absent.tmp"},
        {"terminal not in the matrix",
         "\ntread (0 (1 5)) ;\n",
         {"data.tnt", "script.tmp"},
         "script.tmp, line 2"},
        {"taxon missing from the tree",
         "\n\ntread (0 1) ;\n",
         {"data.tnt", "script.tmp"},
         "script.tmp, line 3"},
        {"wrong coordinate count",
         "\nmxram 300;\nxread\n1 2\n&[landmark 2d]\na 0,0 \nb 1,0,2 \n;\n",
         {"script.tmp"},
         "script.tmp, line 7"},
        {"missing landmark",
         "\nxread\n1 2\n&[landmark 3d]\na 0,0,0 1,1,1 \nb 1,0,2 \n;\n",
         {"script.tmp"},
         "script.tmp, line 6"},
        // A log that cannot be written whole, closed by "log/", by another log or at the end.
        {"log on a full disk",
         "\nlog /dev/full;\nquote first ;\nlog/;\n",
         {"script.tmp"},
         "\"/dev/full\" whole"},
        {"log on a full disk replaced",
         "\nlog /dev/full;\nquote first ;\nlog out.tmp;\nquote second ;\n",
         {"script.tmp"},
         "script.tmp, line 4: log: could not write file \"/dev/full\" whole"},
        {"log on a full disk at the end",
         "\nlog /dev/full;\nquote first ;\nzz;\n",
         {"script.tmp"},
         "tnt: could not write file \"/dev/full\" whole"},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        TntFolder folder;
        folder.write("data.tnt", data);
        // An empty script is not written at all, which leaves absent.tmp as the only trouble in
        // the case that uses it.
        if (!failure.script.empty()) {
            folder.write("script.tmp", failure.script);
        }
        EXPECT_NE(folder.run(failure.arguments), 0);
        // A tnt killed by a signal would also give a nonzero result, -1, so the message is what
        // shows that the failure was the intended one.
        EXPECT_NE(folder.errors().find(failure.expected), std::string::npos) << folder.errors();
    }
}

TEST(TntRuns, NothingIsReadAfterQuit) {
    TntFolder folder;
    folder.write("script.tmp", "\nlog out.tmp;\nquote first ;\nzz;\nquote second ;\n");
    // absent.tmp would fail the run if it were opened, so status 0 shows that zz stops the reading
    // of later arguments as well as of the rest of the script.
    EXPECT_EQ(folder.run({"script.tmp", "script.tmp", "absent.tmp"}), 0) << folder.errors();
    EXPECT_EQ(folder.read("out.tmp"), "first\n");
}

// Command files are read whole, block by block: one longer than a block arrives complete, and a
// folder, whose end offset can lie far beyond any size, reads as empty, as its stream gives it.
TEST(TntRuns, CommandFilesAreReadWholeWhateverTheirSize) {
    TntFolder folder;
    std::string script = "\nlog out.tmp;\n";
    std::string expected;
    // Makes a script of 348,904 bytes. Every line is numbered, so a block lost, repeated or out of
    // order changes the log.
    for (int i = 0; i < 20000; ++i) {
        script += "quote line" + std::to_string(i) + " ;\n";
        expected += "line" + std::to_string(i) + "\n";
    }
    folder.write("script.tmp", script);
    // "." is the test folder itself, given before and after the script; the script has no zz, so
    // the last argument is reached too.
    EXPECT_EQ(folder.run({".", "script.tmp", "."}), 0) << folder.errors();
    const std::string written = folder.read("out.tmp");
    EXPECT_EQ(written.size(), expected.size());
    // Compared inside EXPECT_TRUE, so a mismatch does not print two texts of nearly 189,000
    // characters; the size check above gives a first hint.
    EXPECT_TRUE(written == expected);
}

} // namespace
} // namespace tntlite
