// Whole runs with curves and per-specimen files: tpsDig's curves of a real file resampled and slid,
// and one .pts file per specimen giving the same analysis as the TPS file they were written from.
#include "common/fixture_files.h"
#include "common/program_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan {
namespace {

using testing::ProgramResult;
using testing::readFile;
using testing::runProgram;
using testing::TemporaryDirectory;

// Runs the program as a user would, in fresh temporary folders, and judges it by its exit status,
// the text on its two output streams and the files it leaves. The first test contrasts a run with
// sliding and one without. The other two run the same specimens twice, once from a TPS file and
// once from a table of .pts files built by writeAsPtsFiles, and expect identical results. Paired
// runs share the -u prefix, so their results have the same names and each run needs a folder of
// its own. The pts subfolder is created before the helper is called.
const std::string kTrilobites = std::string(VORLAN_FIXTURES_DIR) + "/curves/trilobite_curves.tps";
const std::string kTrilobiteTree = std::string(VORLAN_FIXTURES_DIR) + "/curves/groups.tre";

TEST(CurvesRun, TpsDigCurvesOfARealFileAreResampledSlidAndAnalysed) {
    const TemporaryDirectory folder;
    const ProgramResult run = runProgram(
        VORLAN_EXECUTABLE,
        {"-i", kTrilobites, "-t", kTrilobiteTree, "-u", "tri", "--curves", "10", "--align", "shape"},
        folder.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errorText;
    // The count in the note follows from the options: 4 curves resampled to the 10 points of
    // --curves give 40 semilandmarks. It is looked for on the error stream, not in the standard
    // output.
    EXPECT_NE(
        run.errorText.find("Note: the 40 semilandmarks of 4 curves slid along their tangents to lower the "
                           "bending energy from the mean shape"),
        std::string::npos)
        << run.errorText;
    EXPECT_NE(run.output.find("DONE!!!"), std::string::npos);
    // 16 landmarks and 4 curves of 10 points: every configuration of the results has 56.
    EXPECT_NE(readFile(folder.path() / "tri_trajectories.tps").find("LM=56\n"), std::string::npos);

    // The same data without --align shape: the curves are still resampled to 40 points, but the
    // note must now say that they stayed where they were.
    const TemporaryDirectory unslid;
    const ProgramResult asResampled =
        runProgram(VORLAN_EXECUTABLE,
                   {"-i", kTrilobites, "-t", kTrilobiteTree, "-u", "tri", "--curves", "10"}, unslid.path());
    ASSERT_EQ(asResampled.exitStatus, 0) << asResampled.errorText;
    EXPECT_NE(asResampled.errorText.find("Note: the 40 semilandmarks of 4 curves were not slid"),
              std::string::npos);
}

// Writes each record of a TPS file as a .pts file of its own (coordinates copied as written) and a
// table naming them with their species and ages.
std::string writeAsPtsFiles(const std::string& tpsPath, const TemporaryDirectory& folder) {
    std::ifstream in(tpsPath);
    std::string line;
    std::vector<std::string> coordinates;
    std::string table = "species,age,file\n";
    std::string species;
    int record = 0;
    while (std::getline(in, line)) {
        // A line starting with LM opens a record, so the coordinates of the record before are
        // dropped here. The count on that line is not used; the .pts header takes the number of
        // lines collected.
        if (line.rfind("LM", 0) == 0) {
            coordinates.clear();
        } else if (line.rfind("ID=", 0) == 0) {
            // Takes the text between "ID=" and the first slash: in "ID=Alpha/x" the slash is at 8,
            // so 8 - 3 = 5 characters give "Alpha". Without a slash the rest of the line is taken.
            species = line.substr(3, line.find('/') - 3);
        } else if (line.rfind("AGE=", 0) == 0) {
            // The AGE line closes the record and triggers the writing, so the identifier and all
            // coordinates have to come before it. A record without an AGE line would leave neither
            // a file nor a row.
            std::string pts = "Version 1.0\n" + std::to_string(coordinates.size()) + "\n";
            for (std::size_t i = 0; i < coordinates.size(); ++i) {
                // Landmark labels count from 1 (S.1, S.2), while the file names below count from
                // 0.
                pts += "S." + std::to_string(i + 1) + " " + coordinates[i] + "\n";
            }
            const std::string name = "specimen" + std::to_string(record++) + ".pts";
            folder.write("pts/" + name, pts);
            // The path is written relative to the table's own folder. The tests run the program in
            // a different folder, so it has to be resolved from where the table lies.
            table += species + "," + line.substr(4) + ",pts/" + name + "\n";
        } else {
            // Whatever is not an LM, ID or AGE line is taken as a landmark, so the source file may
            // hold no other keywords, comments or blank lines.
            coordinates.push_back(line);
        }
    }
    return folder.write("specimens.csv", table).string();
}

TEST(CurvesRun, OnePtsFilePerSpecimenGivesTheAnalysisOfTheTpsFileTheyHold) {
    const TemporaryDirectory files;
    std::filesystem::create_directory(files.path() / "pts");
    const std::string table = writeAsPtsFiles(testing::kExampleData, files);
    const TemporaryDirectory fromTps;
    const TemporaryDirectory fromFiles;
    // Both runs get these same options, which leaves the way the specimens are read in as the only
    // difference between them.
    const std::vector<std::string> common = {"-t", testing::kExampleTree, "-u", "whales", "-d", "pair"};
    std::vector<std::string> tpsArguments = {"-i", testing::kExampleData};
    std::vector<std::string> fileArguments = {"--specimens", table};
    tpsArguments.insert(tpsArguments.end(), common.begin(), common.end());
    fileArguments.insert(fileArguments.end(), common.begin(), common.end());
    const ProgramResult tps = runProgram(VORLAN_EXECUTABLE, tpsArguments, fromTps.path());
    const ProgramResult perSpecimen = runProgram(VORLAN_EXECUTABLE, fileArguments, fromFiles.path());
    ASSERT_EQ(tps.exitStatus, 0) << tps.output;
    ASSERT_EQ(perSpecimen.exitStatus, 0) << perSpecimen.output << perSpecimen.errorText;
    EXPECT_EQ(perSpecimen.output, tps.output);
    // Compared byte for byte, including the disparity table that -d pair adds. The results page is
    // not in the list, since it names the data file it was given and that differs here.
    for (const char* name : {"whales_trajectories.tps", "whales_info.txt", "whales_branches.csv",
                             "whales_disparity.out", "whales_aln.tnt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readFile(fromFiles.path() / name), readFile(fromTps.path() / name));
    }
}

// The real case of the toothed-whale scans: one file per specimen with all 64 landmarks, those
// missing coded 9999, and the landmarks missing anywhere left out, give the analysis of the TPS file
// of the 39 landmarks never missing.
TEST(CurvesRun, ScansWithMissingLandmarksLeftOutGiveTheAnalysisOfTheLandmarksNeverMissing) {
    const TemporaryDirectory files;
    std::filesystem::create_directory(files.path() / "pts");
    const std::string table = writeAsPtsFiles(testing::kRawExampleWithMissing, files);
    const TemporaryDirectory fromTps;
    const TemporaryDirectory fromFiles;
    // The raw coordinates are aligned by the program in both runs. The results can agree only if
    // the incomplete landmarks are gone before the alignment, where they would otherwise influence
    // the fit.
    const std::vector<std::string> common = {"-t", testing::kExampleTree, "-u", "whales", "--align", "shape"};
    std::vector<std::string> tpsArguments = {"-i", testing::kRawExampleData};
    // A landmark coded 9999 in even one specimen is dropped from all of them: 25 of the 64 go,
    // leaving the 39 of the TPS file.
    std::vector<std::string> fileArguments = {"--specimens", table,        "--missing",
                                              "9999",        "--estimate", "drop"};
    tpsArguments.insert(tpsArguments.end(), common.begin(), common.end());
    fileArguments.insert(fileArguments.end(), common.begin(), common.end());
    const ProgramResult tps = runProgram(VORLAN_EXECUTABLE, tpsArguments, fromTps.path());
    const ProgramResult perSpecimen = runProgram(VORLAN_EXECUTABLE, fileArguments, fromFiles.path());
    ASSERT_EQ(tps.exitStatus, 0) << tps.output;
    ASSERT_EQ(perSpecimen.exitStatus, 0) << perSpecimen.output << perSpecimen.errorText;
    EXPECT_EQ(perSpecimen.output, tps.output);
    // No disparity table is compared here because neither run is given -d.
    for (const char* name : {"whales_trajectories.tps", "whales_info.txt", "whales_branches.csv"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readFile(fromFiles.path() / name), readFile(fromTps.path() / name));
    }
}

} // namespace
} // namespace vorlan
