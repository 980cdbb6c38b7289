// A run on the example's tree written in Newick gives, byte for byte, the results of the run on
// the same tree in tread notation.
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
    const TemporaryDirectory newickRun;
    const std::vector<std::string> options = {
        "-i", examples + "/dolphins_gpa.tps", "-u", "dolphins", "-m", "-d", "pair"};
    auto run = [&options](const std::string& tree, const TemporaryDirectory& folder) {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"-t", tree});
        return runProgram(VORLAN_EXECUTABLE, arguments, folder.path());
    };
    const ProgramResult tread = run(examples + "/dolphins.tre", treadRun);
    const ProgramResult newick = run(examples + "/dolphins.nwk", newickRun);
    ASSERT_EQ(tread.exitStatus, 0) << tread.output << tread.errorText;
    ASSERT_EQ(newick.exitStatus, 0) << newick.output << newick.errorText;
    EXPECT_EQ(newick.output, tread.output);
    EXPECT_EQ(newick.errorText, "");

    const std::vector<std::string> files = newickRun.entries();
    EXPECT_EQ(files, treadRun.entries());
    EXPECT_EQ(files.size(),
              9u); // the onset tree drawing too, with -m, the disparity table, the page and the table
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        std::string newickText = readFile(newickRun.path() / name);
        std::string treadText = readFile(treadRun.path() / name);
        if (name == "dolphins_report.html") {
            // The results page names the tree file it was given; everything else on it is the same.
            const std::string treadName = examples + "/dolphins.tre";
            const std::string newickName = examples + "/dolphins.nwk";
            for (std::size_t at = newickText.find(newickName); at != std::string::npos;
                 at = newickText.find(newickName, at)) {
                newickText.replace(at, newickName.size(), treadName);
            }
        }
        EXPECT_EQ(newickText, treadText);
    }
}

} // namespace
} // namespace vorlan
