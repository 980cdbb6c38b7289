// Runs on the example's skulls as scanned, with the landmarks the scans lack coded 9999: dropping
// the landmarks missing anywhere gives the analysis of the 39 landmarks that no specimen lacks;
// estimating them gives a complete run whose page lists what was estimated.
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

// Takes the arguments by value so that it can append the options both tests share. The folder is
// handed to runProgram, and the tests then read the run's files back from it under the prefix
// whales.
ProgramResult runIn(const TemporaryDirectory& folder, std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"-t", testing::kExampleTree, "-u", "whales", "--align", "shape"});
    return runProgram(VORLAN_EXECUTABLE, arguments, folder.path());
}

TEST(MissingLandmarksRun, DroppingTheMissingLandmarksGivesTheAnalysisOfThoseNeverMissing) {
    // Both runs write under the same prefix, so each needs a folder of its own for the files to be
    // compared.
    const TemporaryDirectory dropped;
    const TemporaryDirectory complete;
    const ProgramResult drop =
        runIn(dropped, {"-i", testing::kRawExampleWithMissing, "--missing", "9999", "--estimate", "drop"});
    ASSERT_EQ(drop.exitStatus, 0) << drop.output << drop.errorText;
    // The list names 25 landmarks, and 64 - 25 = 39 remain.
    EXPECT_NE(drop.errorText.find("Note: landmarks 0, 5, 6, 7, 8, 9, 14, 15, 16, 17, 18, 19, 42, 44, 45, 46, "
                                  "47, 49, 50, 51, 56, 57, 58, 61, 63 (counted from 0) are missing in some "
                                  "specimen and were left out of every specimen (--estimate drop): 39 of 64 "
                                  "landmarks remain\n"),
              std::string::npos)
        << drop.errorText;
    // This run gets neither --missing nor --estimate, so its results owe nothing to the code that
    // drops landmarks.
    const ProgramResult whole = runIn(complete, {"-i", testing::kRawExampleData});
    ASSERT_EQ(whole.exitStatus, 0) << whole.output << whole.errorText;
    // Only standard output is compared: the note about dropped landmarks goes to standard error,
    // which differs between the runs.
    EXPECT_EQ(drop.output, whole.output);
    // The results page is left out of this comparison because the dropping run adds its note
    // there, as checked below.
    for (const char* name : {"whales_specimens.tps", "whales_branches.csv", "whales_trajectories.tps"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readFile(dropped.path() / name), readFile(complete.path() / name));
    }
    EXPECT_NE(readFile(dropped.path() / "whales_report.html").find("were left out of every specimen"),
              std::string::npos);
}

TEST(MissingLandmarksRun, EstimatesEveryMissingLandmarkAndListsThemOnThePage) {
    for (const char* method : {"tps", "regression"}) {
        SCOPED_TRACE(method);
        // A fresh folder for each method keeps one method's files from satisfying the checks on
        // the other.
        const TemporaryDirectory folder;
        const ProgramResult run =
            runIn(folder, {"-i", testing::kRawExampleWithMissing, "--missing", "9999", "--estimate", method});
        ASSERT_EQ(run.exitStatus, 0) << run.output << run.errorText;
        // The counts come from the data, not the method, so both methods must report the same
        // ones.
        EXPECT_NE(run.errorText.find("Note: 89 missing landmarks of 21 specimens were estimated"),
                  std::string::npos);
        EXPECT_EQ(run.errorText.find("missing landmarks coded as numbers?"), std::string::npos);
        const std::string specimens = readFile(folder.path() / "whales_specimens.tps");
        // The leading newline ties the match to the start of a row, so digits inside a value such
        // as 0.19999 do not count.
        EXPECT_EQ(specimens.find("\n9999"), std::string::npos); // no code left as a coordinate
        const std::string page = readFile(folder.path() / "whales_report.html");
        EXPECT_NE(page.find("<h3>Missing landmarks</h3>"), std::string::npos);
        // Specimen 1 (Delphinapterus/1932.60) lacks three landmarks.
        EXPECT_NE(page.find("<tr><td>1 <i class=\"species\">Delphinapterus/1932.60</i></td><td>"),
                  std::string::npos);
    }
}

} // namespace
} // namespace vorlan
