// Whole runs of the real vorlan beside a tnt that fails the way real programs fail: it runs the
// real tnt and then cuts a file it wrote at some byte, garbles a digit, is killed, or ends with
// exit status 1 having written nothing. Each run must either end with exit status 0 and results
// identical to a clean run's, or with exit status 1, a message, and none of its files left.
#include "common/fixture_files.h"
#include "common/program_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using testing::kSmallData;
using testing::kSmallTree;
using testing::ProgramResult;
using testing::readFile;
using testing::runProgram;
using testing::TemporaryDirectory;

// The environment of the runs: only the system's folders on the search path, so the one tnt
// vorlan finds is the one beside it.
const std::string kSystemPath = "PATH=/usr/bin:/bin";

// Runs the real tnt, except in the run named by FAULT_RUN (landmark, ages or drawing), which it
// damages as FAULT_KIND says; FAULT_SEED picks the byte where a file is cut or garbled.
std::string faultyTnt() {
    const std::string realTnt = TNT_EXECUTABLE;
    return "#!/bin/sh\n"
           "case \"$2 $3\" in\n"
           "  chg_2tnt.tmp*) run=landmark; outputs='trans.tmp chg_2melko.tmp' ;;\n"
           "  ages.tmp*) run=ages; outputs=cont.tmp ;;\n"
           "  *svg.tmp) run=drawing; outputs=$(sed -n 's/^ttag &\\([^ ]*\\) .*/\\1/p' \"$3\") ;;\n"
           "esac\n"
           // With an odd seed only the second drawing (the offsets) goes wrong.
           "case \"$outputs\" in *_onset_tree.svg) [ $((FAULT_SEED % 2)) -eq 1 ] && run=spared ;; esac\n"
           "if [ \"$run\" != \"$FAULT_RUN\" ]; then exec \"" +
           realTnt +
           "\" \"$@\"; fi\n"
           "if [ \"$FAULT_KIND\" = nothing ]; then exit 1; fi\n"
           "\"" +
           realTnt +
           "\" \"$@\" || exit $?\n"
           "if [ \"$FAULT_KIND\" = killed ]; then kill -9 $$; fi\n"
           // The seed picks one of the files the run wrote, and the byte in it.
           "count=0; for f in $outputs; do count=$((count + 1)); done\n"
           "i=0\n"
           "for f in $outputs; do\n"
           "  i=$((i + 1))\n"
           "  if [ $((FAULT_SEED % count + 1)) -ne $i ] || [ ! -f \"$f\" ]; then continue; fi\n"
           "  size=$(wc -c < \"$f\")\n"
           "  at=$(( FAULT_SEED * 2654435761 % size ))\n"
           "  case \"$FAULT_KIND\" in\n"
           // Cut before the last byte: a file that lost only its final line break is whole.
           "    cut) head -c $(( at % (size - 1) )) \"$f\" > \"$f.cut\"; mv \"$f.cut\" \"$f\" ;;\n"
           "    garbled) { head -c \"$at\" \"$f\"; tail -c +\"$((at + 1))\" \"$f\" | sed '0,/[0-9]/s//#/'; }"
           " > \"$f.bad\"; mv \"$f.bad\" \"$f\" ;;\n"
           "  esac\n"
           "done\n";
}

struct Fault {
    std::string run;
    std::string kind;
    int seed;
};

std::string describe(const Fault& fault) {
    return fault.run + " " + fault.kind + " " + std::to_string(fault.seed);
}

// Every fault kind on every tnt run, with several seeds where a byte is picked. A drawing is a
// picture to vorlan: a digit garbled inside it can only be caught by its well-formedness when it
// breaks it, so the garbled kind applies to the logs, whose numbers vorlan reads.
std::vector<Fault> allFaults() {
    std::vector<Fault> faults;
    for (const std::string run : {"landmark", "ages", "drawing"}) {
        // The seed matters to the drawing run only where it picks the drawing that goes wrong.
        const int lastSideSeed = run == "drawing" ? 1 : 0;
        for (int seed = 0; seed <= lastSideSeed; ++seed) {
            faults.push_back({run, "nothing", seed});
            faults.push_back({run, "killed", seed});
        }
        for (int seed = 1; seed <= 4; ++seed) {
            faults.push_back({run, "cut", seed});
            if (run != "drawing") {
                faults.push_back({run, "garbled", seed});
            }
        }
    }
    return faults;
}

std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = readFile(entry.path());
    }
    return files;
}

class FaultyTnt : public ::testing::Test {
  protected:
    // vorlan is copied beside the faulty tnt once for the whole suite: it looks for tnt next to
    // itself first.
    static void SetUpTestSuite() {
        bin_ = std::make_unique<TemporaryDirectory>();
        fs::copy_file(VORLAN_EXECUTABLE, bin_->path() / "vorlan");
        bin_->write("tnt", faultyTnt());
        fs::permissions(bin_->path() / "tnt", fs::perms::owner_all);
    }
    static void TearDownTestSuite() { bin_.reset(); }

    static ProgramResult run(const fs::path& work, const Fault& fault, std::vector<std::string> arguments) {
        return runProgram((bin_->path() / "vorlan").string(), arguments, work,
                          {kSystemPath, "FAULT_RUN=" + fault.run, "FAULT_KIND=" + fault.kind,
                           "FAULT_SEED=" + std::to_string(fault.seed)});
    }

    static std::unique_ptr<TemporaryDirectory> bin_;
};

std::unique_ptr<TemporaryDirectory> FaultyTnt::bin_;

TEST_F(FaultyTnt, EveryRunEndsWithTheCleanResultsOrWithAMessageAndNoFiles) {
    const std::vector<std::string> arguments = {"-i", kSmallData, "-t", kSmallTree, "-u", "run", "-m"};
    const TemporaryDirectory clean;
    const ProgramResult cleanRun = run(clean.path(), {"none", "none", 0}, arguments);
    ASSERT_EQ(cleanRun.exitStatus, 0) << cleanRun.output << cleanRun.errorText;
    const std::map<std::string, std::string> cleanFiles = filesIn(clean.path());
    ASSERT_EQ(cleanFiles.size(), 8u);

    int failed = 0;
    for (const Fault& fault : allFaults()) {
        SCOPED_TRACE(describe(fault));
        const TemporaryDirectory work;
        const ProgramResult result = run(work.path(), fault, arguments);
        ASSERT_EQ(result.signal, 0) << result.output << result.errorText;
        if (result.exitStatus == 0) {
            EXPECT_EQ(filesIn(work.path()), cleanFiles);
            continue;
        }
        ++failed;
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_NE((result.output + result.errorText).find("\nError"), std::string::npos)
            << result.output << result.errorText;
        EXPECT_EQ(work.entries(), std::vector<std::string>{}) << result.output;
    }
    // Most faults cannot pass unseen: a run that shrugs them all off has stopped checking.
    EXPECT_GT(failed, static_cast<int>(allFaults().size()) / 2);
}

// A failed run puts back the earlier results it had set aside and leaves alone the files it never
// reached: the folder is as it was.
TEST_F(FaultyTnt, AFailedRunLeavesTheFolderAsItWas) {
    const TemporaryDirectory work;
    work.write("run_aln.tnt", "earlier run");
    work.write("run_offset_tree.svg", "earlier run");
    work.write("notes.txt", "the user's");
    const ProgramResult result =
        run(work.path(), {"ages", "nothing", 0}, {"-i", kSmallData, "-t", kSmallTree, "-u", "run"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.output.find("\nError. TNT ended with exit status 1: \"cont.tmp\" cannot be used"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(work.entries(), (std::vector<std::string>{"notes.txt", "run_aln.tnt", "run_offset_tree.svg"}));
    EXPECT_EQ(readFile(work.path() / "run_aln.tnt"), "earlier run");
    EXPECT_EQ(readFile(work.path() / "run_offset_tree.svg"), "earlier run");
}

// With -r the replicates start before TNT reconstructs the ancestral shapes: a run that fails there
// stops them and ends with its message, before any resampling is announced, leaving no file.
TEST_F(FaultyTnt, ARunThatFailsWhileReplicatesRunStopsThem) {
    for (const std::string kind : {"nothing", "killed"}) {
        SCOPED_TRACE(kind);
        const TemporaryDirectory work;
        const ProgramResult result =
            run(work.path(), {"landmark", kind, 0},
                {"-i", kSmallData, "-t", kSmallTree, "-u", "run", "-y", "-r", "400"});
        ASSERT_EQ(result.signal, 0) << result.output << result.errorText;
        EXPECT_EQ(result.exitStatus, 1) << result.output;
        EXPECT_NE(result.output.find("\nError"), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("Performing resampling"), std::string::npos) << result.output;
        EXPECT_EQ(work.entries(), std::vector<std::string>{});
    }
}

// When tnt cannot be started for a drawing the run goes on to its end without it, then fails.
TEST_F(FaultyTnt, ARunWhoseDrawingCannotBeStartedGoesOnThenFails) {
    const TemporaryDirectory alone;
    fs::copy_file(VORLAN_EXECUTABLE, alone.path() / "vorlan");
    // A tnt that runs the analysis, then removes itself before the drawings.
    alone.write("tnt", "#!/bin/sh\n\"" + std::string(TNT_EXECUTABLE) +
                           "\" \"$@\" || exit $?\nif [ \"$1\" = ages.tmp ]; then rm \"$0\"; fi\n");
    fs::permissions(alone.path() / "tnt", fs::perms::owner_all);
    const TemporaryDirectory work;
    const ProgramResult result =
        runProgram((alone.path() / "vorlan").string(),
                   {"-i", kSmallData, "-t", kSmallTree, "-u", "run", "-m"}, work.path(), {kSystemPath});
    EXPECT_EQ(result.exitStatus, 1);
    const std::string couldNotStart =
        "\nTNT could not be started!\nTNT executable should be is in the same folder than VORLAN";
    EXPECT_EQ(testing::withoutWarnings(result.errorText), couldNotStart + couldNotStart);
    // Both drawings were tried: the run went on past the first.
    EXPECT_NE(result.output.find("\nSvg tree file showing changes at the Onset"), std::string::npos);
    const std::string ending = "\nError. The run did not complete: the files it wrote were removed";
    EXPECT_EQ(result.output.substr(result.output.size() - ending.size()), ending);
    EXPECT_EQ(result.output.find("DONE!!!"), std::string::npos);
    EXPECT_EQ(work.entries(), std::vector<std::string>{});
}

} // namespace
} // namespace vorlan
