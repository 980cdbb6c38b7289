// A run on the example's tree written in Newick, or in the NEXUS file Mesquite wrote, gives byte
// for byte the results of the run on the same tree in tread notation.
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

TEST(NewickRun, GivesTheResultsOfTheTreadTree) {
    const std::string examples = VORLAN_EXAMPLES_DIR;
    const TemporaryDirectory treadRun;
    const std::vector<std::string> options = {
        "-i", examples + "/dolphins_gpa.tps", "-u", "dolphins", "-m", "-d", "pair"};
    auto run = [&options](const std::string& tree, const TemporaryDirectory& folder) {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"-t", tree});
        return runProgram(VORLAN_EXECUTABLE, arguments, folder.path());
    };
    const ProgramResult tread = run(examples + "/dolphins.tre", treadRun);
    ASSERT_EQ(tread.exitStatus, 0) << tread.output << tread.errorText;
    for (const std::string tree : {"dolphins.nwk", "dolphins_mesquite.nex"}) {
        SCOPED_TRACE(tree);
        const TemporaryDirectory otherRun;
        const ProgramResult other = run(examples + "/" + tree, otherRun);
        ASSERT_EQ(other.exitStatus, 0) << other.output << other.errorText;
        EXPECT_EQ(other.output, tread.output);
        EXPECT_EQ(testing::withoutWarnings(other.errorText), "");

        const std::vector<std::string> files = otherRun.entries();
        EXPECT_EQ(files, treadRun.entries());
        // the onset tree drawing too, with -m, the disparity table, the page and the table of changes
        EXPECT_EQ(files.size(), 9u);
        for (const std::string& name : files) {
            SCOPED_TRACE(name);
            std::string otherText = readFile(otherRun.path() / name);
            const std::string treadText = readFile(treadRun.path() / name);
            if (name == "dolphins_report.html") {
                // The results page names the tree file it was given; everything else on it is the same.
                const std::string treadName = examples + "/dolphins.tre";
                const std::string otherName = examples + "/" + tree;
                for (std::size_t at = otherText.find(otherName); at != std::string::npos;
                     at = otherText.find(otherName, at)) {
                    otherText.replace(at, otherName.size(), treadName);
                }
            }
            EXPECT_EQ(otherText, treadText);
        }
    }
}

} // namespace
} // namespace vorlan
