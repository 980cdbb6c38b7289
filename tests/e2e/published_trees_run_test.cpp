// Runs on trees as they are published: with leaves the data lack, with polytomies, as sets of
// trees. Each is held against the run on the tree a user would have edited by hand.
#include "common/program_runner.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace vorlan
