#include "core/run_journal.h"

#include "common/program_runner.h"
#include "core/errors.h"
#include "core/folder_lock.h"
#include "core/output_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TemporaryDirectory;

bool isResultOfRun(const std::string& prefix, const std::string& path) {
    return path == prefix + "_info.txt" || path == prefix + "_aln.tnt";
}

RunRecord recordOf(const std::string& journalLines) {
    RunRecord record;
    EXPECT_TRUE(readRunJournal("VORLAN run journal 2\n" + journalLines, record)) << journalLines;
    return record;
}

// A journal names only what a run with its prefix could have made: its results, their temporary
// and set-aside names, private folders beside them and the files inside those. Everything else
// (absolute paths, "../" paths, other files of the folder) is named as foreign.
TEST(RunJournal, KnowsTheNamesARunCouldHaveMade) {
    const std::string accepted =
        "P 9:../Y/frog\nF 18:.vorlan-tnt.Ab12Cd\nF 23:../Y/.vorlan-tnt.Xy34Zw\n"
        "W 36:../Y/.vorlan-tnt.Xy34Zw/chg_2tnt.tmp\nW 30:../Y/frog_info.txt.a1B2c3.part\n"
        "R 17:../Y/frog_aln.tnt\nS 18:../Y/frog_info.txt 33:../Y/frog_info.txt.Qq9Rr8.earlier\n"
        "I 18:../Y/frog_info.txt 2049 123456\nG 4242\nC\n";
    EXPECT_EQ(firstForeignName(recordOf(accepted), isResultOfRun), "");
    const std::pair<std::string, std::string> foreign[] = {
        {"P 4:frog\nW 21:/home/user/thesis.tex\n", "/home/user/thesis.tex"},
        {"P 4:frog\nW 15:../a/thesis.tex\n", "../a/thesis.tex"},
        {"P 4:frog\nR 10:thesis.tex\n", "thesis.tex"},
        {"P 4:frog\nS 13:frog_info.txt 11:private.txt\n", "private.txt"},
        {"P 4:frog\nS 16:../X/private.txt 13:frog_info.txt\n", "../X/private.txt"},
        {"P 4:frog\nW 27:frog_info.txt.a1B2c3.part/x\n", "frog_info.txt.a1B2c3.part/x"},
        {"P 4:frog\nF 5:../Y2\n", "../Y2"},
        {"P 4:frog\nF 23:/tmp/.vorlan-tnt.Ab12Cd\n", "/tmp/.vorlan-tnt.Ab12Cd"},
        {"P 4:frog\nF 18:.vorlan-tnt.Ab12Cd\nW 23:.vorlan-tnt.Ab12Cd/../x\n", ".vorlan-tnt.Ab12Cd/../x"},
        {"W 25:frog_info.txt.a1B2c3.part\n", "frog_info.txt.a1B2c3.part"}, // no prefix recorded
    };
    for (const auto& [lines, name] : foreign) {
        SCOPED_TRACE(lines);
        EXPECT_EQ(firstForeignName(recordOf(lines), isResultOfRun), name);
    }
}

// A rollback removes a result name only while it still holds the file the run put there: a later
// run's file at the name stays, and so does the earlier result when the name is free again.
TEST(RunFiles, RollBackLeavesAFileThatIsNoLongerTheRuns) {
    const TemporaryDirectory folder;
    const fs::path info = folder.write("run_info.txt", "earlier table");
    const fs::path matrix = folder.path() / "run_aln.tnt";
    RunFiles files;
    for (const fs::path& path : {info, matrix}) {
        ResultFile file(files, path.string());
        file.stream() << "this run's";
        file.commit();
    }
    // A later run sets this run's files aside as it writes its own.
    fs::rename(info, folder.path() / "set aside 1");
    folder.write("run_info.txt", "a later run's table");
    fs::rename(matrix, folder.path() / "set aside 2");
    folder.write("run_aln.tnt", "a later run's matrix");
    fs::remove(folder.path() / "set aside 1");
    fs::remove(folder.path() / "set aside 2");
    EXPECT_TRUE(files.rollBack());
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"run_aln.tnt", "run_info.txt"}));
    EXPECT_EQ(readFile(info), "a later run's table");
    EXPECT_EQ(readFile(matrix), "a later run's matrix");
}

// A lock file with a second name would carry the journal into another file: it is refused, and
// neither name is written.
TEST(FolderLock, RefusesALockFileWithAnotherName) {
    const TemporaryDirectory folder;
    const fs::path other = folder.write("notes.txt", "the user's notes");
    fs::create_hard_link(other, folder.path() / kLockFileName);
    std::ostringstream notes;
    const std::string lockPath = (folder.path() / kLockFileName).string();
    try {
        const FolderLock lock(notes, folder.path().string());
        ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "\nError. File \"" + lockPath +
                      "\" has another name as well (a hard link): the journal of a run would be written "
                      "into that other file too; move it away");
    }
    EXPECT_EQ(readFile(other), "the user's notes");
    EXPECT_EQ(lockFileProblem(folder.path().string(), isResultOfRun).rfind("\nError. File \"" + lockPath, 0),
              0u);
}

} // namespace
} // namespace vorlan
