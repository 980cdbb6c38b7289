#include "core/output_files.h"

#include "common/program_runner.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TemporaryDirectory;

TEST(ResultFile, AppearsUnderItsNameOnlyWhenCommitted) {
    const TemporaryDirectory folder;
    RunFiles files;
    const std::string done = (folder.path() / "done.svg").string();
    const std::string half = (folder.path() / "half.svg").string();
    {
        ResultFile committed(files, done);
        committed.stream() << "<svg/>";
        EXPECT_FALSE(fs::exists(done));
        committed.commit();
        ResultFile abandoned(files, half);
        abandoned.stream() << "<svg";
    }
    EXPECT_EQ(readFile(done), "<svg/>");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"done.svg"});
    EXPECT_EQ(files.paths, std::vector<std::string>{done});
}

TEST(ResultFile, LeavesAnEarlierCompleteFileAloneWhenAbandoned) {
    const TemporaryDirectory folder;
    RunFiles files;
    const fs::path info = folder.write("run_info.txt", "earlier run");
    { ResultFile abandoned(files, info.string()); }
    removeRunFiles(files);
    EXPECT_EQ(readFile(info), "earlier run");
}

// A result whose name is held by a folder cannot be put in place; a failed run then removes its
// temporary file, and leaves the folder alone.
TEST(ResultFile, ThatCannotTakeItsNameLeavesWhatHoldsTheNameAlone) {
    const TemporaryDirectory folder;
    RunFiles files;
    const fs::path held = folder.path() / "run_disparity.out";
    fs::create_directory(held);
    {
        ResultFile table(files, held.string());
        table.stream() << "Aligned_stg,Disparity,Pairs,Relative\n";
        EXPECT_THROW(table.commit(), RunError);
    }
    removeRunFiles(files);
    EXPECT_TRUE(fs::is_directory(held));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"run_disparity.out"});
}

// The ledger takes back what the run wrote, whether the run created the file or overwrote an
// earlier one, and nothing else.
TEST(RunFiles, RemovesEveryFileTheRunWroteAndNoOther) {
    const TemporaryDirectory folder;
    const fs::path untouched = folder.write("run_offset_tree.svg", "earlier run");
    const fs::path overwritten = folder.write("run_aln.tnt", "earlier run");
    RunFiles files;
    ResultFile matrix(files, overwritten.string());
    matrix.commit();
    WorkFile script(files, (folder.path() / "chg_2tnt.tmp").string());
    script.close();
    const std::string askedOfTnt = (folder.path() / "trans.tmp").string();
    recordRunFile(files, askedOfTnt);
    recordRunFile(files, askedOfTnt);
    folder.write("trans.tmp", "2 2\n");
    EXPECT_EQ(files.paths.size(), 3u);

    removeRunFiles(files);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"run_offset_tree.svg"});
    EXPECT_EQ(readFile(untouched), "earlier run");
    EXPECT_TRUE(files.paths.empty());
}

TEST(OutputFiles, NameTheFileThatCannotBeCreated) {
    const TemporaryDirectory folder;
    const std::string svg = (folder.path() / "missing/run_traj.svg").string();
    const std::string ages = (folder.path() / "missing/ages.tmp").string();
    RunFiles files;
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { ResultFile(files, svg); }, "\nError. File \"" + svg + "\" could not be created"},
        {[&] { WorkFile(files, ages); }, "\nError. File \"" + ages + "\" could not be created"},
    };
    for (const auto& [action, message] : cases) {
        SCOPED_TRACE(message);
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const RunError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

} // namespace
} // namespace vorlan
