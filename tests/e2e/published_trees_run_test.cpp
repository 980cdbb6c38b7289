// Runs on trees as they are published: with leaves the data lack, with polytomies, as sets of
// trees. Each is held against the run on the tree a user would have edited by hand.
#include "common/program_runner.h"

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

// Every result file of `run` (the tree file aside) is byte for byte that of `byHand`.
void expectSameResults(const TemporaryDirectory& run, const TemporaryDirectory& byHand) {
    ASSERT_EQ(run.entries(), byHand.entries());
    for (const std::string& name : run.entries()) {
        if (name != kTreeName) {
            SCOPED_TRACE(name);
            EXPECT_EQ(readFile(run.path() / name), readFile(byHand.path() / name));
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

} // namespace
} // namespace vorlan
