// Whole runs on data files as the field's tools write them: tpsDig records give the results of a
// plain file of the same specimens, and species names with blanks run through to the end, kept as
// read in every file the user reads and written with underscores for TNT.
#include "common/fixture_files.h"
#include "common/program_runner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vorlan {
namespace {

using testing::kSmallData;
using testing::kSmallTree;
using testing::ProgramResult;
using testing::readFile;
using testing::runProgram;
using testing::TemporaryDirectory;

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The small data set's records as tpsDig writes them: a curve and the image after the landmarks,
// the scale and a comment holding the record's keywords after the identifier.
std::string asTpsDigWritesIt(const std::string& plain) {
    std::istringstream in(plain);
    std::string digitised;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("ID=", 0) == 0) {
            digitised += "CURVES=1\nPOINTS=2\n0.5 0.5\nnan nan\nIMAGE=fluid.jpg\n" + line +
                         "\nSCALE=0.0125\nCOMMENT=age=3, id=x\n";
        } else {
            digitised += line + "\n";
        }
    }
    return digitised;
}

ProgramResult runSmall(const TemporaryDirectory& folder, const std::string& data, const std::string& tree,
                       const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments = {"-i", data, "-t", tree, "-u", "small", "-d", "pair"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return runProgram(VORLAN_EXECUTABLE, arguments, folder.path());
}

TEST(FieldFilesRun, TpsDigRecordsGiveThePlainFilesResults) {
    const TemporaryDirectory plainRun;
    const TemporaryDirectory digitisedRun;
    const std::string digitisedData =
        digitisedRun.write("small2d.TPS", asTpsDigWritesIt(readFile(kSmallData))).string();
    const ProgramResult plain = runSmall(plainRun, kSmallData, kSmallTree);
    const ProgramResult digitised = runSmall(digitisedRun, digitisedData, kSmallTree);
    ASSERT_EQ(plain.exitStatus, 0) << plain.output << plain.errorText;
    ASSERT_EQ(digitised.exitStatus, 0) << digitised.output << digitised.errorText;
    EXPECT_EQ(digitised.output, plain.output);
    EXPECT_EQ(testing::withoutWarnings(digitised.errorText), "");
    std::vector<std::string> files = digitisedRun.entries();
    std::erase(files, "small2d.TPS");
    EXPECT_EQ(files, plainRun.entries());
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        // The results page names the data file it was given.
        EXPECT_EQ(replaced(readFile(digitisedRun.path() / name), digitisedData, kSmallData),
                  readFile(plainRun.path() / name));
    }
}

// "Alpha major" in the data, Alpha_major in the tree (a blank ends a name in a tree). An option
// the program does not know is ignored with a warning.
TEST(FieldFilesRun, NamesWithBlanksRunThrough) {
    const TemporaryDirectory run;
    const std::string data =
        run.write("blanks.tps", replaced(readFile(kSmallData), "ID=Alpha/", "ID=Alpha major/")).string();
    const std::string tree =
        run.write("blanks.tre", replaced(readFile(kSmallTree), "Alpha", "Alpha_major")).string();
    const ProgramResult result = runSmall(run, data, tree, {"-q"});
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errorText;
    EXPECT_EQ(result.errorText.rfind("\nWarning: option -q is not known and was ignored\n", 0), 0u)
        << result.errorText;

    const std::string forTnt = readFile(run.path() / "small_aln.tnt");
    EXPECT_NE(forTnt.find("\nAlpha_major "), std::string::npos);
    EXPECT_EQ(forTnt.find("Alpha major"), std::string::npos);
    for (const char* name :
         {"small_info.txt", "small_trajectories.tps", "small_traj.svg", "small_report.html"}) {
        SCOPED_TRACE(name);
        const std::string text = readFile(run.path() / name);
        EXPECT_NE(text.find("Alpha major"), std::string::npos);
        EXPECT_EQ(text.find("Alpha_major"), std::string::npos);
    }
    EXPECT_NE(readFile(run.path() / "small_info.txt").find("\nAlpha major/Stg_"), std::string::npos);
}

} // namespace
} // namespace vorlan
