#include "tnt/tnt_runner.h"

#include "tnt_test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorlan {
namespace {

using testing::readFile;
using testing::TemporaryWorkingFolder;
using testing::writeFakeTnt;

// runTnt adds a note after this text when the location names a program that cannot be run.
constexpr const char* kCouldNotStart =
    "\nTNT could not be started!\nTNT executable should be is in the same folder than VORLAN";

// Each fake writes its arguments one per line to a file named after it, in the current folder.
std::string recordingTnt(const std::string& name, int exitCode) {
    // The quotes around $@ and $a keep an argument with blanks whole, so one split on the way
    // would show up as an extra line.
    return "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + name + "\nexit " +
           std::to_string(exitCode) + "\n";
}

TEST(RunTnt, PassesTheArgumentsAsTheyAreAndReturnsTheExitCode) {
    TemporaryWorkingFolder folder;
    writeFakeTnt(folder.path() / "bin", recordingTnt("called.txt", 3));
    std::ostringstream errors;
    // A shell between runTnt and the program would run the touch command or expand the star; the
    // recorded text shows that the arguments arrive untouched.
    const TntOutcome outcome = runTnt({(folder.path() / "bin").string(), ""},
                                      {"data_aln.tnt", "with blank", "$(touch x);*"}, errors);
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(readFile("called.txt"), "data_aln.tnt\nwith blank\n$(touch x);*\n");
    EXPECT_EQ(errors.str(), "");
}

TEST(RunTnt, LooksInTheProgramFolderFirstThenOnTheSearchPath) {
    TemporaryWorkingFolder folder;
    const auto own = folder.path() / "own";
    const auto onPath = folder.path() / "path";
    writeFakeTnt(own, recordingTnt("own.txt", 0));
    writeFakeTnt(onPath, recordingTnt("path.txt", 0));
    testing::writeFile(folder.path() / "plain" / "tnt", "not a program"); // not executable: passed over
    // A folder that does not exist and an empty entry stand ahead of the usable folder; neither
    // may end the search.
    const std::string searchPath =
        "/nonexistent::" + (folder.path() / "plain").string() + ":" + onPath.string();
    std::ostringstream errors;

    EXPECT_TRUE(runTnt({own.string(), searchPath}, {}, errors).started);
    EXPECT_TRUE(std::filesystem::exists("own.txt"));
    EXPECT_FALSE(std::filesystem::exists("path.txt"));

    EXPECT_TRUE(runTnt({(folder.path() / "plain").string(), searchPath}, {}, errors).started);
    EXPECT_TRUE(std::filesystem::exists("path.txt"));
    EXPECT_EQ(errors.str(), "");
}

// VORLAN_TNT, when set, is the only program tried; otherwise the program folder, the installed
// folder, then the search path, each passed over when it has no executable tnt.
TEST(FindTnt, TriesTheNamedProgramThenTheOwnFolderThenTheInstalledFolderThenThePath) {
    TemporaryWorkingFolder folder;
    const auto dir = [&](const char* name) { return (folder.path() / name).string(); };
    for (const char* name : {"named", "own", "installed", "path"}) {
        writeFakeTnt(folder.path() / name, "exit 0\n");
    }
    const std::string named = dir("named") + "/tnt";
    struct Case {
        TntLocation location;
        std::optional<std::string> found;
    };
    // A location lists program folder, search path, named program and installed folder, which is
    // not the order they are tried in. The second row finds nothing although three other folders
    // hold a tnt: a named program that fails has no fallback.
    const Case cases[] = {
        {{dir("own"), dir("path"), named, dir("installed")}, named},
        {{dir("own"), dir("path"), dir("named"), dir("installed")}, std::nullopt}, // a folder, not a program
        {{dir("own"), dir("path"), "", dir("installed")}, dir("own") + "/tnt"},
        {{dir("empty"), dir("path"), "", dir("installed")}, dir("installed") + "/tnt"},
        {{dir("empty"), dir("path"), "", ""}, dir("path") + "/tnt"},
        {{"", "", "", ""}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location.namedProgram + " " + c.location.programFolder);
        EXPECT_EQ(findTntExecutable(c.location), c.found);
    }
    std::ostringstream errors;
    // Uses the second row above, so the expected note depends on that row's place in the table.
    EXPECT_FALSE(runTnt(cases[1].location, {}, errors).started);
    EXPECT_EQ(errors.str(), std::string(kCouldNotStart) + "\nNote: VORLAN_TNT names \"" + dir("named") +
                                "\", which is not a program that can be run");
}

// A bare VORLAN_TNT name is looked for on the search path only, never in the working folder, and
// folders of the search path that are not absolute are passed over: they would be read from the
// user's data folder.
TEST(FindTnt, NeverTakesAProgramFromTheWorkingFolder) {
    TemporaryWorkingFolder folder;
    writeFakeTnt(folder.path(), "exit 0\n"); // ./tnt, planted with the data
    writeFakeTnt(folder.path() / "bin", "exit 0\n");
    const std::string installed = (folder.path() / "bin").string() + "/tnt";
    EXPECT_EQ(findTntExecutable({"", "/nonexistent", "tnt", ""}), std::nullopt);
    EXPECT_EQ(findTntExecutable({"", ".:bin:/nonexistent", "tnt", ""}), std::nullopt);
    EXPECT_EQ(findTntExecutable({"", ".:bin:/nonexistent", "", ""}), std::nullopt);
    EXPECT_EQ(findTntExecutable({"", "bin:" + (folder.path() / "bin").string(), "tnt", ""}), installed);
    EXPECT_EQ(findTntExecutable({"", "", "./tnt", ""}), "./tnt"); // a path names the program itself
    // The note then says why the one beside the data was not run, and what to give instead.
    std::ostringstream errors;
    EXPECT_FALSE(runTnt({"", "/nonexistent", "tnt", ""}, {}, errors).started);
    EXPECT_NE(errors.str().find("\nA name without a folder is looked for on the PATH only"),
              std::string::npos)
        << errors.str();
}

TEST(RunTnt, ReportsATntThatCannotBeStarted) {
    TemporaryWorkingFolder folder;
    std::ostringstream errors;
    // No program is named here, so the message comes without the note.
    const TntOutcome outcome = runTnt({folder.path().string(), "/nonexistent"}, {"ages.tmp"}, errors);
    EXPECT_FALSE(outcome.started);
    EXPECT_EQ(errors.str(), kCouldNotStart);
}

TEST(RunTnt, ReportsASignalAsAnExitCodeAbove128) {
    TemporaryWorkingFolder folder;
    // The shell kills itself with signal 9, which gives 137. The program did start, so started
    // stays true and only the exit code tells of the signal.
    writeFakeTnt(folder.path(), "kill -9 $$\n");
    std::ostringstream errors;
    const TntOutcome outcome = runTnt({folder.path().string(), ""}, {}, errors);
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.exitCode, 128 + 9);
}

} // namespace
} // namespace vorlan
