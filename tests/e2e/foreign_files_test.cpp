// Whole runs of the real vorlan among what others leave or do in its folders: journals planted in
// a lock file, links planted while tnt works, a killed run whose tnt goes on writing, and runs in
// two folders that share the folder of their results. Nothing outside the run's own files is ever
// touched.
#include "common/fixture_files.h"
#include "common/program_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using testing::kSmallData;
using testing::kSmallTree;
using testing::ProgramResult;
using testing::readFile;
using testing::runProgram;
using testing::startProgram;
using testing::TemporaryDirectory;

using Snapshot = std::map<std::string, std::string>;

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every entry of the folder, hidden ones included: a file by its bytes, a link by its target, a
// folder by its name.
Snapshot snapshot(const fs::path& folder) {
    Snapshot entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        entries[name] = entry.is_symlink()     ? "link to " + fs::read_symlink(entry.path()).string()
                        : entry.is_directory() ? "a folder"
                                               : readFile(entry.path());
    }
    return entries;
}

// The real tnt, except that: with PLANT set, it first plants links to PLANT/thesis.tex at every
// name tnt reads or writes, in the folder PLANT, wherever nothing stands; in the run named by
// FAIL_AT it fails; in the run named by KILL_AT it kills vorlan with SIGKILL and fails; in the run named by
// LATE_AT it kills vorlan, then goes on working for two seconds and writes a drawing of its own where it
// works.
std::string meddlingTnt() {
    return "#!/bin/sh\n"
           "case \"$1 $2 $3\" in\n"
           "  *chg_2tnt.tmp*) run=landmark ;;\n"
           "  ages.tmp*) run=ages ;;\n"
           "  *_tags_onset.tre*) run=onset ;;\n"
           "  *) run=offset ;;\n"
           "esac\n"
           "if [ -n \"$PLANT\" ]; then\n"
           "  for name in chg_2tnt.tmp trans.tmp chg_2melko.tmp ages.tmp cont.tmp svg.tmp run_aln.tnt \\\n"
           "      run_tags_onset.tre run_tags_offset.tre run_onset_tree.svg run_offset_tree.svg; do\n"
           "    ln -s \"$PLANT/thesis.tex\" \"$PLANT/$name\" 2>/dev/null\n"
           "  done\n"
           "fi\n"
           "if [ \"$run\" = \"$FAIL_AT\" ]; then exit 1; fi\n"
           "if [ \"$run\" = \"$KILL_AT\" ]; then kill -KILL $PPID; exit 1; fi\n"
           "if [ \"$run\" = \"$LATE_AT\" ]; then\n"
           "  kill -KILL $PPID; sleep 2; printf 'a late drawing' > run_offset_tree.svg; exit 0\n"
           "fi\n"
           "exec \"" +
           std::string(TNT_EXECUTABLE) + "\" \"$@\"\n";
}

const std::vector<std::string> kFullRun = {"-i", kSmallData, "-t", kSmallTree, "-u", "run", "-m"};

std::vector<std::string> withPrefix(const std::string& prefix, std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"-i", kSmallData, "-t", kSmallTree, "-u", prefix, "-m"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

class ForeignFiles : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        bin_ = std::make_unique<TemporaryDirectory>();
        fs::copy_file(VORLAN_EXECUTABLE, bin_->path() / "vorlan");
        bin_->write("tnt", meddlingTnt());
        fs::permissions(bin_->path() / "tnt", fs::perms::owner_all);
        const TemporaryDirectory clean;
        const ProgramResult result = run(clean.path(), kFullRun);
        ASSERT_EQ(result.exitStatus, 0) << result.output << result.errorText;
        cleanResults_ = snapshot(clean.path());
    }
    static void TearDownTestSuite() { bin_.reset(); }

    static ProgramResult run(const fs::path& work, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& settings = {}) {
        return runProgram(vorlan(), arguments, work, environment(settings));
    }
    static std::vector<std::string> environment(const std::vector<std::string>& settings) {
        std::vector<std::string> entries = {"PATH=/usr/bin:/bin"};
        entries.insert(entries.end(), settings.begin(), settings.end());
        return entries;
    }
    static std::string vorlan() { return (bin_->path() / "vorlan").string(); }

    static std::unique_ptr<TemporaryDirectory> bin_;
    static Snapshot cleanResults_;
};

std::unique_ptr<TemporaryDirectory> ForeignFiles::bin_;
Snapshot ForeignFiles::cleanResults_;

// A journal planted in the lock file (it can come in a data archive) that names anything a run
// could not have made is refused whole: nothing it names is deleted or moved, here or elsewhere,
// and --check says what the run says.
TEST_F(ForeignFiles, AForgedJournalIsRefusedAndTouchesNothing) {
    const TemporaryDirectory root;
    fs::create_directories(root.path() / "work");
    fs::create_directories(root.path() / "elsewhere");
    const fs::path work = root.path() / "work";
    const fs::path thesis = root.path() / "elsewhere" / "thesis.tex";
    writeFile(thesis, "my thesis");
    writeFile(root.path() / "elsewhere" / "private.txt", "my secrets");
    writeFile(work / "notes.txt", "my notes");
    const auto name = [](const std::string& text) { return std::to_string(text.size()) + ":" + text; };
    const std::pair<std::string, std::string> journals[] = {
        {"W " + name(thesis.string()) + "\n", thesis.string()},
        {"W " + name("../elsewhere/thesis.tex") + "\n", "../elsewhere/thesis.tex"},
        {"R " + name("notes.txt") + "\n", "notes.txt"},
        {"S " + name("../elsewhere/private.txt") + " " + name("run_info.txt.aB3dE5.earlier") + "\n",
         "../elsewhere/private.txt"},
        {"S " + name("run_info.txt") + " " + name("../elsewhere/private.txt") + "\n",
         "../elsewhere/private.txt"},
        {"F " + name("../elsewhere") + "\n", "../elsewhere"},
        {"W " + name("run_info.txt.aB3dE5.part") + "\nW " + name("notes.txt") + "\n", "notes.txt"},
    };
    for (const auto& [lines, foreign] : journals) {
        SCOPED_TRACE(lines);
        const std::string journal = "VORLAN run journal 2\nP " + name("run") + "\n" + lines;
        writeFile(work / ".vorlan.lock", journal);
        const Snapshot before = snapshot(work);
        const Snapshot elsewhere = snapshot(root.path() / "elsewhere");
        const std::string message =
            "\nError. File \".vorlan.lock\" holds a journal that names \"" + foreign +
            "\", which no run in this folder could have made: nothing was undone; move "
            "the file away";
        const ProgramResult result = run(work, kFullRun);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.output, message);
        EXPECT_EQ(snapshot(work), before);
        EXPECT_EQ(snapshot(root.path() / "elsewhere"), elsewhere);

        std::vector<std::string> check = kFullRun;
        check.push_back("--check");
        const ProgramResult checked = run(work, check);
        EXPECT_EQ(checked.exitStatus, 1);
        EXPECT_NE(checked.output.find(message), std::string::npos) << checked.output;
    }
    EXPECT_EQ(readFile(thesis), "my thesis");
}

// Links planted while tnt works, at every name tnt reads or writes in the working folder: tnt
// works in a folder of its own, so none is written through, and the files of the user's named like
// tnt's work files stay as they were.
TEST_F(ForeignFiles, LinksPlantedDuringARunAreNeverWrittenThrough) {
    const TemporaryDirectory work;
    const fs::path victim = work.write("thesis.tex", "my thesis");
    const ProgramResult result = run(work.path(), kFullRun, {"PLANT=" + work.path().string()});
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errorText;
    EXPECT_EQ(readFile(victim), "my thesis");
    Snapshot expected = cleanResults_;
    expected["thesis.tex"] = "my thesis";
    for (const char* name : {"chg_2tnt.tmp", "trans.tmp", "chg_2melko.tmp", "ages.tmp", "cont.tmp", "svg.tmp",
                             "run_tags_onset.tre", "run_tags_offset.tre"}) {
        expected[name] = "link to " + victim.string();
    }
    EXPECT_EQ(snapshot(work.path()), expected);
}

// A killed run's tnt goes on working and writes late: the next run ends it before it undoes the
// killed run, and whatever it writes reaches only its own folder, never the next run's results.
TEST_F(ForeignFiles, AKilledRunsLateTntNeverOverwritesTheNextRunsResults) {
    const TemporaryDirectory work;
    const ProgramResult killed = run(work.path(), kFullRun, {"LATE_AT=offset"});
    ASSERT_EQ(killed.signal, SIGKILL);
    const ProgramResult next = run(work.path(), kFullRun);
    EXPECT_EQ(next.exitStatus, 0) << next.output << next.errorText;
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(snapshot(work.path()), cleanResults_);
}

// Two folders whose runs write into one folder of results: a run killed in the first, a run that
// completes in the second, then a run in the first that undoes the killed one and fails. The
// completed run's results are left whole: only the files the killed run put there are its own.
TEST_F(ForeignFiles, RunsInTwoFoldersSharingTheirResultsFolderKeepEachOthersResults) {
    const TemporaryDirectory root;
    const fs::path first = root.path() / "first";
    const fs::path shared = root.path() / "shared";
    fs::create_directories(first);
    fs::create_directories(shared);
    const ProgramResult killed = run(first, withPrefix("../shared/run"), {"KILL_AT=offset"});
    ASSERT_EQ(killed.signal, SIGKILL);
    const ProgramResult completed = run(shared, kFullRun);
    ASSERT_EQ(completed.exitStatus, 0) << completed.output << completed.errorText;
    const ProgramResult failed = run(first, withPrefix("../shared/run"), {"FAIL_AT=landmark"});
    EXPECT_EQ(failed.exitStatus, 1) << failed.output << failed.errorText;
    EXPECT_EQ(failed.errorText.rfind("Note: an earlier run in this folder was killed", 0), 0u)
        << failed.errorText;
    EXPECT_EQ(snapshot(shared), cleanResults_);
    EXPECT_TRUE(snapshot(first).empty());

    // A run killed in the shared folder is undone by a run from the first folder that writes there.
    const ProgramResult killedThere = run(shared, kFullRun, {"KILL_AT=offset"});
    ASSERT_EQ(killedThere.signal, SIGKILL);
    const ProgramResult undone = run(first, withPrefix("../shared/run"), {"FAIL_AT=landmark"});
    EXPECT_EQ(undone.exitStatus, 1) << undone.output << undone.errorText;
    EXPECT_EQ(undone.errorText.rfind("Note: an earlier run in this folder was killed", 0), 0u)
        << undone.errorText;
    EXPECT_EQ(snapshot(shared), cleanResults_);
    EXPECT_TRUE(snapshot(first).empty());
}

// Runs started together in the two folders take turns over the shared folder: it ends with the
// complete results of one of them, never a mix.
TEST_F(ForeignFiles, RunsAtOnceInTwoFoldersNeverMixTheirResults) {
    const TemporaryDirectory root;
    const fs::path first = root.path() / "first";
    const fs::path shared = root.path() / "shared";
    fs::create_directories(first);
    fs::create_directories(shared);
    // The results of the run from the first folder alone (its page names them as that run does).
    ASSERT_EQ(run(first, withPrefix("../shared/run", {"-c"})).exitStatus, 0);
    const Snapshot colourResults = snapshot(shared);
    ASSERT_NE(colourResults, cleanResults_);
    for (int pair = 0; pair < 3; ++pair) {
        SCOPED_TRACE(pair);
        const auto one = startProgram(vorlan(), withPrefix("../shared/run", {"-c"}), first, environment({}));
        const auto other = startProgram(vorlan(), kFullRun, shared, environment({}));
        const ProgramResult oneResult = one->wait();
        const ProgramResult otherResult = other->wait();
        EXPECT_EQ(oneResult.exitStatus, 0) << oneResult.output << oneResult.errorText;
        EXPECT_EQ(otherResult.exitStatus, 0) << otherResult.output << otherResult.errorText;
        const Snapshot results = snapshot(shared);
        EXPECT_TRUE(results == cleanResults_ || results == colourResults);
        EXPECT_TRUE(snapshot(first).empty());
    }
}

} // namespace
} // namespace vorlan
