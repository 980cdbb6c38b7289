// The analysis that `make demo` runs: the bundled example, from the data to the tree drawing.
#include "common/fixture_files.h"
#include "common/program_runner.h"
#include "common/xml_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlan {
namespace {

using testing::isWellFormedXml;
using testing::kExampleData;
using testing::kExampleTree;
using testing::ProgramResult;
using testing::readFile;
using testing::runProgram;
using testing::TemporaryDirectory;

// Runs the bundled example once with its full set of options and checks everything the run leaves
// behind: the exact warnings, the closing words of the output, the complete list of files and the
// content of one tree drawing. Only the exit status stops the test at once; the later checks each
// report on their own.
TEST(DemoRun, AnalysesTheExampleToTheEnd) {
    const TemporaryDirectory work;
    const ProgramResult result = runProgram(VORLAN_EXECUTABLE,
                                            {"-i", kExampleData, "-t", kExampleTree, "-u", "dolphins", "-y",
                                             "-r", "100", "-m", "-c", "--penalties"},
                                            work.path());
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errorText;
    // The example's own warnings, as --check gives them, and no other.
    EXPECT_EQ(result.errorText,
              "\nWarning: Delphinapterus: no real specimen in stages 1 2 3 4 5, filled by interpolation only"
              "\nWarning: Globicephala: no real specimen in stages 1 2 4 5, filled by interpolation only"
              "\nWarning: Lagenorhynchus: no real specimen in stages 2 3 4 5, filled by interpolation only"
              "\nWarning: Phocoena: no real specimen in stages 2 4, filled by interpolation only"
              "\nWarning: Stenella: no real specimen in stages 3 4, filled by interpolation only");
    EXPECT_NE(
        result.output.find("\nNumber of Specimens: 58\nNumber of landmarks: 39 in 3D\nNumber of Species: 5"),
        std::string::npos);
    // The last 8 characters are the line break and the 7 of "DONE!!!", so nothing, not even a
    // final line break, may follow them.
    EXPECT_EQ(result.output.substr(result.output.size() - 8), "\nDONE!!!");
    // The whole folder is compared, in alphabetical order, so a leftover temporary file fails the
    // test just as a missing result does.
    EXPECT_EQ(work.entries(),
              (std::vector<std::string>{"dolphins_aln.tnt", "dolphins_branches.csv", "dolphins_info.txt",
                                        "dolphins_offset_tree.svg", "dolphins_onset_tree.svg",
                                        "dolphins_penalties.csv", "dolphins_report.html", "dolphins_traj.svg",
                                        "dolphins_trajectories.tps"}));
    EXPECT_TRUE(isWellFormedXml(readFile(work.path() / "dolphins_offset_tree.svg")));
    // Well-formed XML could still be an empty drawing, so each of the five species must also
    // appear in it by name.
    for (const char* name : {"Delphinapterus", "Globicephala", "Lagenorhynchus", "Phocoena", "Stenella"}) {
        EXPECT_NE(readFile(work.path() / "dolphins_offset_tree.svg").find(name), std::string::npos) << name;
    }
}

} // namespace
} // namespace vorlan
