// Runs with --align on the example's skulls as scanned: the run superimposes them, says so, and
// gives them back in PREFIX_specimens.tps, which a later run without --align reads to the same results.
#include "common/fixture_files.h"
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

TEST(AlignmentRun, WritesTheAlignedSpecimensThatALaterRunReusesToTheSameResults) {
    const TemporaryDirectory alignedRun;
    const TemporaryDirectory reuseRun;
    const std::vector<std::string> common = {"-t", testing::kExampleTree, "-u", "whales", "-d", "pair"};
    std::vector<std::string> aligning = {"-i", testing::kRawExampleData, "--align", "shape"};
    aligning.insert(aligning.end(), common.begin(), common.end());
    const ProgramResult first = runProgram(VORLAN_EXECUTABLE, aligning, alignedRun.path());
    ASSERT_EQ(first.exitStatus, 0) << first.output << first.errorText;
    EXPECT_EQ(testing::withoutWarnings(first.errorText),
              "Note: the 58 specimens were superimposed before the analysis: generalised "
              "Procrustes superimposition to unit centroid size (--align shape), 7 iterations\n"
              "Note: the specimens as analysed are in whales_specimens.tps\n");

    const std::string alignedData = (alignedRun.path() / "whales_specimens.tps").string();
    std::vector<std::string> reusing = {"-i", alignedData};
    reusing.insert(reusing.end(), common.begin(), common.end());
    const ProgramResult second = runProgram(VORLAN_EXECUTABLE, reusing, reuseRun.path());
    ASSERT_EQ(second.exitStatus, 0) << second.output << second.errorText;
    EXPECT_EQ(testing::withoutWarnings(second.errorText), "");
    EXPECT_EQ(second.output, first.output);

    std::vector<std::string> files = alignedRun.entries();
    std::erase(files, "whales_specimens.tps");
    EXPECT_EQ(files, reuseRun.entries());
    for (const std::string& name : files) {
        if (name != "whales_report.html") { // it names the data file and the option
            SCOPED_TRACE(name);
            EXPECT_EQ(readFile(reuseRun.path() / name), readFile(alignedRun.path() / name));
        }
    }
    // A run that would write its aligned specimens over its own data file is refused before it starts.
    const std::string alignedText = readFile(alignedData);
    std::vector<std::string> overwriting = {"-i", alignedData, "--align", "form"};
    overwriting.insert(overwriting.end(), common.begin(), common.end());
    const ProgramResult refused = runProgram(VORLAN_EXECUTABLE, overwriting, alignedRun.path());
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(readFile(alignedData), alignedText);

    EXPECT_NE(
        readFile(alignedRun.path() / "whales_report.html")
            .find("specimens superimposed first: generalised Procrustes superimposition to unit centroid "
                  "size (--align shape)"),
        std::string::npos);
    EXPECT_NE(readFile(alignedRun.path() / "whales_report.html").find("href=\"whales_specimens.tps\""),
              std::string::npos);
}

} // namespace
} // namespace vorlan
