// Whole runs with decay values and resampling: the announcements in order, the support values in
// the tree drawings, and result files that do not depend on the number of threads.
#include "common/fixture_files.h"
#include "common/program_runner.h"
#include "common/xml_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using testing::kSmallData;
using testing::kSmallTree;
using testing::ProgramResult;
using testing::readFile;
using testing::runProgram;
using testing::TemporaryDirectory;

ProgramResult runWithThreads(const fs::path& folder, const std::vector<std::string>& options,
                             const std::string& threads) {
    std::vector<std::string> arguments = {"-i", kSmallData, "-t", kSmallTree, "-u", "run"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return runProgram(VORLAN_EXECUTABLE, arguments, folder, {"VORLAN_THREADS=" + threads});
}

TEST(SupportRun, ResultFilesDoNotDependOnTheNumberOfThreads) {
    const std::vector<std::string> options = {"-y", "-r", "20", "-m", "-p", "1"};
    const TemporaryDirectory one;
    const TemporaryDirectory three;
    const ProgramResult sequential = runWithThreads(one.path(), options, "1");
    const ProgramResult parallel = runWithThreads(three.path(), options, "3");
    ASSERT_EQ(sequential.exitStatus, 0) << sequential.output << sequential.errorText;
    ASSERT_EQ(parallel.exitStatus, 0) << parallel.output << parallel.errorText;
    EXPECT_EQ(sequential.output, parallel.output);
    EXPECT_EQ(testing::withoutWarnings(sequential.errorText), "")
        << "no progress line when standard error is not a terminal";
    EXPECT_EQ(testing::withoutWarnings(parallel.errorText), "");

    ASSERT_EQ(one.entries(), three.entries());
    EXPECT_EQ(one.entries(),
              (std::vector<std::string>{"run_aln.tnt", "run_branches.csv", "run_info.txt",
                                        "run_offset_tree.svg", "run_onset_tree.svg", "run_report.html",
                                        "run_traj.svg", "run_trajectories.tps"}));
    for (const std::string& name : one.entries()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readFile(one.path() / name), readFile(three.path() / name));
    }
}

// Step 22's line, then each analysis announced after a carriage return and 34 blanks, decay first.
TEST(SupportRun, AnnouncesDecayBeforeResamplingAndDrawsTheirValues) {
    const TemporaryDirectory folder;
    const ProgramResult result = runWithThreads(folder.path(), {"-r", "10", "-y"}, "2");
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errorText;
    const std::string blanks(34, ' ');
    const std::string announcements = "\nRunning the analysis...\r" + blanks +
                                      "\nCalculating decay values...\r" + blanks +
                                      "\nPerforming resampling...";
    EXPECT_NE(result.output.find(announcements), std::string::npos) << result.output;

    // Every changed branch carries "\R/D" (a terminal) or "\R|D" (an internal node): the percentage
    // of replicates without decimals and the decay value with one.
    const std::string svg = readFile(folder.path() / "run_offset_tree.svg");
    EXPECT_TRUE(testing::isWellFormedXml(svg));
    const std::regex support(R"(\\(100|[1-9]?[0-9])[/|](-1\.0|[0-9]+\.[0-9]))");
    EXPECT_TRUE(std::regex_search(svg, support)) << svg;
}

TEST(SupportRun, DecayAloneMarksTheMissingResampling) {
    const TemporaryDirectory folder;
    const ProgramResult result = runWithThreads(folder.path(), {"-y", "-p", "1"}, "1");
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errorText;
    EXPECT_EQ(result.output.find("Performing resampling"), std::string::npos);
    const std::string svg = readFile(folder.path() / "run_offset_tree.svg");
    EXPECT_TRUE(std::regex_search(svg, std::regex(R"(\\-/[0-9]+\.[0-9])"))) << svg;
}

} // namespace
} // namespace vorlan
