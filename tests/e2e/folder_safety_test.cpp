// Whole runs of the real vorlan that end every way a run can end (a signal at several moments, a
// failed re-run, SIGKILL, a closed standard output, a second run in the same folder), and runs
// whose folder holds traps (its own input under an output name, links planted at every work and
// temporary name). After each, the folder holds either the run's complete results or exactly what
// it held before, byte for byte.
#include "common/fixture_files.h"
#include "common/program_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

// Every entry of the folder, hidden ones included: a file by its bytes, a link by its target.
Snapshot snapshot(const fs::path& folder) {
    Snapshot entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        entries[name] = entry.is_symlink() ? "link to " + fs::read_symlink(entry.path()).string()
                                           : readFile(entry.path());
    }
    return entries;
}

std::vector<std::string> names(const Snapshot& entries) {
    std::vector<std::string> list;
    for (const auto& [name, content] : entries) {
        list.push_back(name);
    }
    return list;
}

// The tnt beside the copied vorlan: the real one, except in the run named by ACT_AT (landmark,
// ages, onset or offset), where it does ACT: fail, kill vorlan with SIGKILL, or send vorlan the
// signal named by ACT and wait to be stopped.
std::string actingTnt() {
    return "#!/bin/sh\n"
           "case \"$1 $2 $3\" in\n"
           "  *chg_2tnt.tmp*) run=landmark ;;\n"
           "  ages.tmp*) run=ages ;;\n"
           "  *_tags_onset.tre*) run=onset ;;\n"
           "  *) run=offset ;;\n"
           "esac\n"
           "if [ \"$run\" = \"$ACT_AT\" ]; then\n"
           "  case \"$ACT\" in\n"
           "    fail) exit 1 ;;\n"
           "    KILL) kill -KILL $PPID; exit 1 ;;\n"
           "    *) kill -$ACT $PPID; exec sleep 600 ;;\n"
           "  esac\n"
           "fi\n"
           "exec \"" +
           std::string(TNT_EXECUTABLE) + "\" \"$@\"\n";
}

const std::vector<std::string> kFullRun = {"-i",  kSmallData, "-t", kSmallTree, "-u",
                                           "run", "-m",       "-d", "pair"};

class FolderSafety : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        bin_ = std::make_unique<TemporaryDirectory>();
        fs::copy_file(VORLAN_EXECUTABLE, bin_->path() / "vorlan");
        bin_->write("tnt", actingTnt());
        fs::permissions(bin_->path() / "tnt", fs::perms::owner_all);
        // The complete results of a clean run, to compare the runs that complete with.
        const TemporaryDirectory clean;
        const ProgramResult result = run(clean.path(), "", "", kFullRun);
        ASSERT_EQ(result.exitStatus, 0) << result.output << result.errorText;
        cleanResults_ = snapshot(clean.path());
        ASSERT_EQ(cleanResults_.count("run_onset_tree.svg"), 1u);
        ASSERT_EQ(cleanResults_.count("run_disparity.out"), 1u);
    }
    static void TearDownTestSuite() { bin_.reset(); }

    static std::vector<std::string> environment(const std::string& actAt, const std::string& act) {
        return {"PATH=/usr/bin:/bin", "ACT_AT=" + actAt, "ACT=" + act};
    }
    static ProgramResult run(const fs::path& work, const std::string& actAt, const std::string& act,
                             const std::vector<std::string>& arguments) {
        return runProgram(vorlan(), arguments, work, environment(actAt, act));
    }
    static std::string vorlan() { return (bin_->path() / "vorlan").string(); }

    // A folder that an earlier, smaller run (offsets only, no disparity table) filled, with a file
    // of the user's beside it: the runs of the tests write over some of its files and add others.
    static void fillWithAnEarlierRun(const TemporaryDirectory& work) {
        const ProgramResult earlier =
            runProgram(vorlan(), {"-i", kSmallData, "-t", kSmallTree, "-u", "run", "-c"}, work.path(),
                       environment("", ""));
        ASSERT_EQ(earlier.exitStatus, 0) << earlier.output;
        work.write("notes.txt", "the user's notes");
        work.write("run_report.html.part", "a file of the user's that only looks like a work file");
    }

    // The folder as it was plus the clean run's results.
    static Snapshot completed(const Snapshot& before) {
        Snapshot expected = before;
        for (const auto& [name, content] : cleanResults_) {
            expected[name] = content;
        }
        return expected;
    }

    static std::unique_ptr<TemporaryDirectory> bin_;
    static Snapshot cleanResults_;
};

std::unique_ptr<TemporaryDirectory> FolderSafety::bin_;
Snapshot FolderSafety::cleanResults_;

std::string interruptedLine(const std::string& signal) {
    return "\nError. The run was interrupted by " + signal + ": the files it wrote were removed\n";
}

// A signal while tnt works, at each of its runs: the run stops tnt, puts the folder back as it
// was, and ends with the signal's exit status and one line on standard error.
TEST_F(FolderSafety, ASignalWhileTntWorksLeavesTheFolderAsItWas) {
    const struct {
        std::string at;
        std::string signal;
        int exitStatus;
    } cases[] = {
        {"landmark", "INT", 130}, {"ages", "TERM", 143}, {"onset", "HUP", 129}, {"offset", "TERM", 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at + " " + c.signal);
        const TemporaryDirectory work;
        fillWithAnEarlierRun(work);
        const Snapshot before = snapshot(work.path());
        const ProgramResult result = run(work.path(), c.at, c.signal, kFullRun);
        EXPECT_EQ(result.exitStatus, c.exitStatus) << result.output << result.errorText;
        EXPECT_EQ(testing::withoutWarnings(result.errorText), interruptedLine("SIG" + c.signal));
        EXPECT_EQ(snapshot(work.path()), before);
    }
}

// A signal at an unforeseen moment of a long run (decay, resampling in the background, the tnt
// runs, the page): whichever moment it hits, the run either completed or left the folder as it was.
TEST_F(FolderSafety, ASignalAtAnyMomentLeavesAllResultsOrNone) {
    const std::vector<std::string> longRun = {"-i", kSmallData, "-t",   kSmallTree, "-u", "run",
                                              "-m", "-d",       "pair", "-y",       "-r", "200"};
    const TemporaryDirectory clean;
    ASSERT_EQ(run(clean.path(), "", "", longRun).exitStatus, 0);
    const Snapshot longResults = snapshot(clean.path());
    const std::pair<int, const char*> signals[] = {
        {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    int interrupted = 0;
    const int delays[] = {0, 10, 40, 100, 200, 400, 800};
    for (std::size_t i = 0; i < std::size(delays); ++i) {
        const auto [signal, name] = signals[i % std::size(signals)];
        SCOPED_TRACE(std::to_string(delays[i]) + " ms " + name);
        const TemporaryDirectory work;
        fillWithAnEarlierRun(work);
        const Snapshot before = snapshot(work.path());
        const auto program = startProgram(vorlan(), longRun, work.path(), environment("", ""));
        std::this_thread::sleep_for(std::chrono::milliseconds(delays[i]));
        program->sendSignal(signal);
        const ProgramResult result = program->wait();
        if (result.signal != 0) {
            // The signal came before the program could catch it: it had written nothing yet.
            EXPECT_EQ(snapshot(work.path()), before);
        } else if (result.exitStatus == 0) {
            Snapshot expected = before;
            for (const auto& [file, content] : longResults) {
                expected[file] = content;
            }
            EXPECT_EQ(snapshot(work.path()), expected);
        } else {
            ++interrupted;
            EXPECT_EQ(result.exitStatus, 128 + signal) << result.output << result.errorText;
            EXPECT_EQ(testing::withoutWarnings(result.errorText), interruptedLine(name));
            EXPECT_EQ(snapshot(work.path()), before);
        }
    }
    // A signal sent at once reaches the run before its end, however loaded the machine.
    EXPECT_GE(interrupted, 1);
}

// A re-run that fails (here tnt fails on the last drawing, after every other result is in place)
// keeps the earlier results byte for byte and removes everything of its own.
TEST_F(FolderSafety, AFailedReRunKeepsTheEarlierResults) {
    const TemporaryDirectory work;
    fillWithAnEarlierRun(work);
    const Snapshot before = snapshot(work.path());
    const ProgramResult result = run(work.path(), "offset", "fail", kFullRun);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(
        result.output.find("\nError. TNT ended with exit status 1: \"run_offset_tree.svg\" cannot be used"),
        std::string::npos)
        << result.output;
    EXPECT_EQ(snapshot(work.path()), before);
}

// SIGKILL cannot be caught: the killed run leaves its journal in the lock file, and the next run in
// the folder puts the folder back as it was before it goes on, saying so.
TEST_F(FolderSafety, TheRunAfterAKilledOnePutsTheFolderBack) {
    const TemporaryDirectory work;
    fillWithAnEarlierRun(work);
    const Snapshot before = snapshot(work.path());
    const ProgramResult killed = run(work.path(), "offset", "KILL", kFullRun);
    ASSERT_EQ(killed.signal, SIGKILL);
    EXPECT_NE(snapshot(work.path()), before);
    EXPECT_TRUE(fs::exists(work.path() / ".vorlan.lock"));

    // The next run fails at once: what is left is the folder as the killed run found it.
    const ProgramResult next = run(work.path(), "landmark", "fail", kFullRun);
    EXPECT_EQ(next.exitStatus, 1);
    EXPECT_EQ(testing::withoutWarnings(next.errorText),
              "Note: an earlier run in this folder was killed: its files were removed and the "
              "earlier results put back\n");
    EXPECT_EQ(snapshot(work.path()), before);
}

// `vorlan ... | head`: the run is not killed by the closed pipe; it completes its files.
TEST_F(FolderSafety, AClosedStandardOutputDoesNotStopTheRun) {
    const TemporaryDirectory work;
    const auto program = startProgram(vorlan(), kFullRun, work.path(), environment("", ""), true);
    const ProgramResult result = program->wait();
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 0) << result.errorText;
    const std::string lost =
        "\nWarning: standard output was closed before the run ended: part of its console text was lost\n";
    ASSERT_GE(result.errorText.size(), lost.size());
    EXPECT_EQ(result.errorText.substr(result.errorText.size() - lost.size()), lost);
    EXPECT_EQ(testing::withoutWarnings(result.errorText), "\n");
    EXPECT_EQ(snapshot(work.path()), cleanResults_);
}

// Two runs started together in one folder give what two runs one after the other give.
TEST_F(FolderSafety, TwoRunsAtOnceInOneFolderTakeTurns) {
    const TemporaryDirectory work;
    const auto first = startProgram(vorlan(), kFullRun, work.path(), environment("", ""));
    const auto second = startProgram(vorlan(), kFullRun, work.path(), environment("", ""));
    const ProgramResult firstResult = first->wait();
    const ProgramResult secondResult = second->wait();
    EXPECT_EQ(firstResult.exitStatus, 0) << firstResult.output << firstResult.errorText;
    EXPECT_EQ(secondResult.exitStatus, 0) << secondResult.output << secondResult.errorText;
    EXPECT_EQ(snapshot(work.path()), cleanResults_);
}

// While another run holds the folder's lock, a run waits with one note, then runs normally; a
// signal while it waits ends it with nothing written.
TEST_F(FolderSafety, ARunWaitsForTheLockOfItsFolder) {
    for (const bool interrupt : {false, true}) {
        SCOPED_TRACE(interrupt);
        const TemporaryDirectory work;
        const int lock = ::open((work.path() / ".vorlan.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        const auto program = startProgram(vorlan(), kFullRun, work.path(), environment("", ""));
        const std::string note = "Note: waiting for another run in this folder\n";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (program->errorTextSoFar() != note && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(program->errorTextSoFar(), note);
        EXPECT_EQ(snapshot(work.path()), (Snapshot{{".vorlan.lock", ""}}));
        if (interrupt) {
            program->sendSignal(SIGINT);
        } else {
            ::close(lock);
        }
        const ProgramResult result = program->wait();
        if (interrupt) {
            ::close(lock);
            EXPECT_EQ(result.exitStatus, 130);
            EXPECT_EQ(testing::withoutWarnings(result.errorText), note + interruptedLine("SIGINT"));
            EXPECT_EQ(names(snapshot(work.path())), std::vector<std::string>{".vorlan.lock"});
        } else {
            EXPECT_EQ(result.exitStatus, 0) << result.output;
            EXPECT_EQ(testing::withoutWarnings(result.errorText), note);
            EXPECT_EQ(snapshot(work.path()), cleanResults_);
        }
    }
}

// A lock file that holds something else than a run's journal is not taken for one: the run
// refuses to go on and leaves it as it is.
TEST_F(FolderSafety, ALockFileOfSomeoneElseIsLeftAlone) {
    const TemporaryDirectory work;
    work.write(".vorlan.lock", "someone's notes");
    const ProgramResult result = run(work.path(), "", "", kFullRun);
    EXPECT_EQ(result.exitStatus, 1);
    const std::string message =
        "\nError. File \".vorlan.lock\" holds something else than the journal of a run: move it away";
    EXPECT_EQ(result.output, message);
    EXPECT_EQ(snapshot(work.path()), (Snapshot{{".vorlan.lock", "someone's notes"}}));
    // --check says what the run would say.
    std::vector<std::string> check = kFullRun;
    check.push_back("--check");
    const ProgramResult checked = run(work.path(), "", "", check);
    EXPECT_EQ(checked.exitStatus, 1);
    EXPECT_NE(checked.output.find(message), std::string::npos) << checked.output;
    EXPECT_EQ(snapshot(work.path()), (Snapshot{{".vorlan.lock", "someone's notes"}}));
}

// A run whose results, exports or work files would land on its own data or tree file is refused
// before it writes anything, whatever the spelling of the path.
TEST_F(FolderSafety, ARunNeverWritesItsInputs) {
    const struct {
        std::string dataName;
        std::string treeName;
        std::vector<std::string> arguments;
        std::string clash;
        std::string linksName = "";
    } cases[] = {
        {"run_trajectories.tps",
         "tree.tre",
         {"-i", "run_trajectories.tps", "-t", "tree.tre", "-u", "run"},
         "run_trajectories.tps"},
        {"run_trajectories.tps",
         "tree.tre",
         {"-i", "./run_trajectories.tps", "-t", "tree.tre", "-u", "./run"},
         "./run_trajectories.tps"},
        {"data.tps",
         "run_offset_tree.svg",
         {"-i", "data.tps", "-t", "run_offset_tree.svg", "-u", "run"},
         "run_offset_tree.svg"},
        {"data.tps",
         "tree.tre",
         {"-i", "data.tps", "-t", "tree.tre", "-u", "run", "--links", "./run_info.txt"},
         "run_info.txt",
         "run_info.txt"},
        {"5_0_ONEsps_gapped_frag.tps",
         "tree.tre",
         {"-i", "5_0_ONEsps_gapped_frag.tps", "-t", "tree.tre", "-g", "5"},
         "5_0_ONEsps_gapped_frag.tps"},
        {"consense.tps", "tree.tre", {"-i", "consense.tps", "-t", "tree.tre", "-g", "5"}, "consense.tps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataName + " " + c.treeName);
        const TemporaryDirectory work;
        work.write(c.dataName, readFile(kSmallData));
        work.write(c.treeName, readFile(kSmallTree));
        if (!c.linksName.empty()) {
            work.write(c.linksName, "1 2\n2 3\n");
        }
        const Snapshot before = snapshot(work.path());
        const ProgramResult result = run(work.path(), "", "", c.arguments);
        EXPECT_EQ(result.exitStatus, 1);
        const std::string input = c.clash == c.linksName  ? "./" + c.linksName
                                  : c.clash == c.treeName ? c.treeName
                                                          : c.arguments[1];
        EXPECT_EQ(result.output, "\nError. File \"" + c.clash +
                                     "\" that the run would write is its input file \"" + input + "\"");
        EXPECT_EQ(snapshot(work.path()), before);
    }
}

// Links planted at every work and temporary name, and at the result names, point at a file of the
// user's: a run that completes and a run that fails both leave it untouched, never write through
// a link, and never delete a user's file that only looks like a temporary or work file (TNT's
// work names are those of its private folder, not of the working folder).
TEST_F(FolderSafety, PlantedLinksNeverLeadTheRunToAnotherFile) {
    const std::vector<std::string> workNames = {"chg_2tnt.tmp",       "trans.tmp",          "chg_2melko.tmp",
                                                "ages.tmp",           "cont.tmp",           "svg.tmp",
                                                "run_tags_onset.tre", "run_tags_offset.tre"};
    // The names that earlier builds used for their temporary files: now a user's files like any other.
    std::vector<std::string> lookAlikes = {"tree_drawing_tmp.svg", ".vorlan.lock.part"};
    for (const auto& [name, content] : cleanResults_) {
        lookAlikes.push_back(name + ".part");
    }
    for (const bool complete : {true, false}) {
        SCOPED_TRACE(complete);
        const TemporaryDirectory work;
        const fs::path victim = work.write("thesis.tex", "my thesis");
        for (const std::string& name : workNames) {
            fs::create_symlink(victim, work.path() / name);
        }
        for (const std::string& name : lookAlikes) {
            fs::create_symlink(victim, work.path() / name);
        }
        for (const auto& [name, content] : cleanResults_) {
            fs::create_symlink(victim, work.path() / name);
        }
        fs::create_symlink(victim, work.path() / ".vorlan.lock");
        Snapshot before = snapshot(work.path());
        const ProgramResult result = run(work.path(), complete ? "" : "offset", "fail", kFullRun);
        EXPECT_EQ(result.exitStatus, complete ? 0 : 1) << result.output << result.errorText;
        EXPECT_EQ(readFile(victim), "my thesis");

        // The lock is gone either way; the rest is as before, or holds the results in place of
        // the links.
        Snapshot expected = before;
        expected.erase(".vorlan.lock");
        EXPECT_EQ(snapshot(work.path()), complete ? completed(expected) : expected);
    }
}

} // namespace
} // namespace vorlan
