// Runs on trees as they are published: with leaves the data lack, with polytomies, as sets of
// trees. Each is held against the run on the tree a user would have edited by hand.
#include "common/page_check.h"
#include "common/program_runner.h"
#include "common/xml_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorlan {
namespace {

using testing::ProgramResult;
using testing::readFile;
using testing::runProgram;
using testing::TemporaryDirectory;

const std::string kTreeName = "tree.nwk";

// A run of the example's data on `tree`, written as tree.nwk in the run's folder so that the
// results page names the same tree file in every run.
ProgramResult runOnTree(const TemporaryDirectory& folder, const std::string& tree,
                        const std::vector<std::string>& extra = {}) {
    const std::string examples = VORLAN_EXAMPLES_DIR;
    folder.write(kTreeName, tree);
    std::vector<std::string> arguments = {"-i", examples + "/dolphins_gpa.tps", "-t", kTreeName, "-u", "d"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runProgram(VORLAN_EXECUTABLE, arguments, folder.path());
}

// A results page without its row of options, which names the tree options of the run.
std::string withoutOptionsRow(const std::string& page) {
    const std::size_t row = page.find("<tr><th scope=\"row\">Options</th>");
    return row == std::string::npos ? page : page.substr(0, row) + page.substr(page.find("</tr>", row));
}

// Every result file of `run` (the tree file aside) is byte for byte that of `byHand`, the results
// page but for the options it lists.
void expectSameResults(const TemporaryDirectory& run, const TemporaryDirectory& byHand) {
    ASSERT_EQ(run.entries(), byHand.entries());
    for (const std::string& name : run.entries()) {
        if (name == kTreeName) {
            continue;
        }
        SCOPED_TRACE(name);
        const std::string ours = readFile(run.path() / name);
        const std::string theirs = readFile(byHand.path() / name);
        if (name.ends_with("_report.html")) {
            EXPECT_EQ(withoutOptionsRow(ours), withoutOptionsRow(theirs));
        } else {
            EXPECT_EQ(ours, theirs);
        }
    }
}

TEST(PublishedTreesRun, PrunedTreeGivesTheHandPrunedResults) {
    const std::string published =
        "(((Delphinapterus,Neophocaena),(Phocoena,Orcinus)),(Lagenorhynchus,((Globicephala,Stenella),"
        "(Tursiops,Grampus))));\n";
    const TemporaryDirectory refused;
    const ProgramResult withoutOption = runOnTree(refused, published);
    EXPECT_EQ(withoutOption.exitStatus, 1);
    EXPECT_EQ(withoutOption.output, "\n Name  Neophocaena  in tree file does not match any name in tps file"
                                    "\nProblems while reading the tree");
    EXPECT_NE(withoutOption.errorText.find("Note: run with --prune to drop the 4 leaves that have no data"),
              std::string::npos);
    EXPECT_EQ(refused.entries(), std::vector<std::string>{kTreeName});

    const TemporaryDirectory pruned;
    const ProgramResult run = runOnTree(pruned, published, {"--prune"});
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errorText;
    EXPECT_NE(run.errorText.find("Neophocaena, Orcinus, Tursiops, Grampus"), std::string::npos);
    const TemporaryDirectory byHand;
    const ProgramResult handRun =
        runOnTree(byHand, "((Delphinapterus,Phocoena),(Lagenorhynchus,(Globicephala,Stenella)));\n");
    ASSERT_EQ(handRun.exitStatus, 0);
    EXPECT_EQ(run.output, handRun.output);
    expectSameResults(pruned, byHand);
}

// The tree the results page names as the one its results come from.
std::string mainTreeOnPage(const TemporaryDirectory& run) {
    const std::string page = readFile(run.path() / "d_report.html");
    const std::string open = "<p class=\"newick\"><code>";
    const std::size_t start = page.find(open);
    if (start == std::string::npos) {
        return "";
    }
    const std::size_t from = start + open.size();
    return page.substr(from, page.find("</code>", from) - from) + "\n";
}

// A polytomy below the base is resolved every way; the run's results are those of the run on the
// resolution the page names, and the summary covers every resolution.
TEST(PublishedTreesRun, PolytomyGivesTheResultsOfItsMostParsimoniousResolution) {
    const struct {
        const char* tree;
        const char* note;
    } cases[] = {
        {"((Delphinapterus,Phocoena),(Lagenorhynchus,Globicephala,Stenella));\n",
         "its 3 binary resolutions were all analysed"},
        {"((Delphinapterus,Phocoena,Lagenorhynchus,Globicephala),Stenella);\n",
         "its 15 binary resolutions were all analysed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        const TemporaryDirectory resolved;
        const ProgramResult run = runOnTree(resolved, c.tree);
        ASSERT_EQ(run.exitStatus, 0) << run.output << run.errorText;
        EXPECT_NE(run.errorText.find(c.note), std::string::npos) << run.errorText;
        const std::string chosen = mainTreeOnPage(resolved);
        ASSERT_NE(chosen, "");

        const TemporaryDirectory byHand;
        const ProgramResult handRun = runOnTree(byHand, chosen);
        ASSERT_EQ(handRun.exitStatus, 0) << handRun.output;
        EXPECT_EQ(run.output, handRun.output);
        std::vector<std::string> files = resolved.entries();
        files.erase(std::remove(files.begin(), files.end(), "d_tree_set.csv"), files.end());
        EXPECT_EQ(files, byHand.entries());
        for (const std::string& name : byHand.entries()) {
            if (name != kTreeName && name != "d_report.html") {
                SCOPED_TRACE(name);
                EXPECT_EQ(readFile(resolved.path() / name), readFile(byHand.path() / name));
            }
        }
        // Every clade of the main tree is in the table, the species' own branches in every resolution.
        const std::string table = readFile(resolved.path() / "d_tree_set.csv");
        EXPECT_NE(table.find("\r\nStenella,1,Stenella,100.0,"), std::string::npos) << table;
    }
}

// Every result file but the page and the summary, as the run on the single tree writes it.
void expectTheSingleTreeResults(const TemporaryDirectory& set, const std::string& single) {
    const TemporaryDirectory alone;
    ASSERT_EQ(runOnTree(alone, single).exitStatus, 0);
    std::vector<std::string> files = set.entries();
    files.erase(std::remove(files.begin(), files.end(), "d_tree_set.csv"), files.end());
    EXPECT_EQ(files, alone.entries());
    for (const std::string& name : alone.entries()) {
        if (name != kTreeName && name != "d_report.html") {
            SCOPED_TRACE(name);
            EXPECT_EQ(readFile(set.path() / name), readFile(alone.path() / name));
        }
    }
}

// The share columns of a clade's row of PREFIX_tree_set.csv, from the share of trees on.
std::string sharesOf(const std::string& table, const std::string& clade) {
    const std::size_t row = table.find("\r\n" + clade + ",");
    if (row == std::string::npos) {
        return "<no row>";
    }
    const std::size_t end = table.find("\r\n", row + 2);
    std::string line = table.substr(row + 2, end - row - 2);
    for (int field = 0; field < 3; ++field) {
        line = line.substr(line.find(',', line[0] == '"' && field == 0 ? line.find('"', 1) : 0) + 1);
    }
    return line;
}

const std::string kMainTree = "((Delphinapterus,Phocoena),(Lagenorhynchus,(Globicephala,Stenella)));";

TEST(PublishedTreesRun, CopiesOfOneTreeGiveEveryShareInFullAndItsResults) {
    const TemporaryDirectory set;
    const ProgramResult run =
        runOnTree(set, kMainTree + "\n" + kMainTree + "\n" + kMainTree + "\n", {"--trees", "all"});
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errorText;
    EXPECT_NE(run.errorText.find("3 trees were analysed"), std::string::npos);
    const std::string table = readFile(set.path() / "d_tree_set.csv");
    std::size_t rows = 0;
    for (std::size_t at = table.find("\r\n"); at + 2 < table.size(); at = table.find("\r\n", at + 2)) {
        const std::size_t end = table.find("\r\n", at + 2);
        const std::string line = table.substr(at + 2, end - at - 2);
        EXPECT_NE(line.find(",100.0,"), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.size() - 11), "100.0,100.0") << line;
        EXPECT_EQ(line.find(",33.3,"), std::string::npos) << line;
        ++rows;
    }
    EXPECT_EQ(rows, 8u); // the 8 branches of the tree
    const std::string page = readFile(set.path() / "d_report.html");
    EXPECT_TRUE(testing::isWellFormedXml(page));
    EXPECT_TRUE(testing::refersToNothingOutside(page));
    EXPECT_NE(page.find("<section id=\"tree-set\">"), std::string::npos);
    EXPECT_NE(page.find("Found in the trees (onset|offset)"), std::string::npos);
    expectTheSingleTreeResults(set, kMainTree + "\n");
}

TEST(PublishedTreesRun, TreesDifferingInOneCladeHoldItHalfTheTime) {
    const TemporaryDirectory set;
    const std::string other = "((Delphinapterus,Phocoena),((Lagenorhynchus,Globicephala),Stenella));";
    const ProgramResult run = runOnTree(set, kMainTree + "\n" + other + "\n", {"--trees=all"});
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errorText;
    const std::string table = readFile(set.path() / "d_tree_set.csv");
    EXPECT_EQ(sharesOf(table, "\"Globicephala, Stenella\"").substr(0, 5), "50.0,") << table;
    EXPECT_EQ(sharesOf(table, "\"Globicephala, Lagenorhynchus\"").substr(0, 5), "50.0,") << table;
    EXPECT_EQ(sharesOf(table, "\"Delphinapterus, Phocoena\"").substr(0, 6), "100.0,") << table;
    expectTheSingleTreeResults(set, kMainTree + "\n");
}

// A Bayesian sample: numbers translated to names, the first trees skipped as burn-in.
TEST(PublishedTreesRun, ReadsANexusSampleAfterItsBurnin) {
    const std::string nexus = "#NEXUS\nbegin trees;\n  translate\n    1 Delphinapterus,\n    2 Phocoena,\n"
                              "    3 Lagenorhynchus,\n    4 Globicephala,\n    5 Stenella\n  ;\n"
                              "  tree gen.0 = [&U] ((1:0.1,3:0.1):0.2,(2:0.1,(4:0.1,5:0.1):0.1):0.1);\n"
                              "  tree gen.1000 = [&U] ((1:0.1,2:0.1):0.2,(3:0.1,(4:0.1,5:0.1):0.1):0.1);\n"
                              "  tree gen.2000 = [&U] ((2,1),(3,(5,4)));\n"
                              "  tree gen.3000 = [&U] ((1,2),((3,4),5));\n"
                              "end;\n";
    const TemporaryDirectory set;
    const ProgramResult run = runOnTree(set, nexus, {"--burnin", "1", "--trees", "2"});
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errorText;
    EXPECT_NE(run.errorText.find("2 trees were analysed after a burn-in of 1"), std::string::npos)
        << run.errorText;
    const std::string table = readFile(set.path() / "d_tree_set.csv");
    EXPECT_EQ(sharesOf(table, "\"Globicephala, Stenella\"").substr(0, 6), "100.0,") << table;
    EXPECT_EQ(sharesOf(table, "\"Globicephala, Lagenorhynchus\""), "<no row>") << table;
    EXPECT_EQ(table.find("Lagenorhynchus, Delphinapterus"), std::string::npos);
    expectTheSingleTreeResults(set, kMainTree + "\n");
}

} // namespace
} // namespace vorlan
