/*
 * Runs the output-file code against real temporary folders and checks what is left on disk. Most
 * tests open ResultFile and WorkFile objects on a RunFiles, end the run by commit, by rollBack or
 * by leaving the scope, then compare the folder's entries and the bytes of its files. Two commits
 * are involved: a ResultFile's own puts one result under its name, and the RunFiles' makes the
 * run's results final. The last test writes a RunJournal through a descriptor and parses its text
 * back. Error messages are compared whole, so a changed wording in the program fails here too.
 */
#include "core/output_files.h"

#include "common/program_runner.h"
#include "core/errors.h"
#include "core/run_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TemporaryDirectory;

// The result is in place but still provisional on return: files.rollBack() can undo it until
// files.commit() is called. A RunError from opening or committing passes through to the caller,
// which the input-file test relies on.
void writeResult(RunFiles& files, const fs::path& path, const std::string& text) {
    ResultFile file(files, path.string());
    file.stream() << text;
    file.commit();
}

TEST(ResultFile, AppearsUnderItsNameOnlyWhenCommitted) {
    const TemporaryDirectory folder;
    RunFiles files;
    const std::string done = (folder.path() / "done.svg").string();
    const std::string half = (folder.path() / "half.svg").string();
    {
        ResultFile committed(files, done);
        committed.stream() << "<svg/>";
        // The text has been streamed by now, but the name must stay free until the commit.
        EXPECT_FALSE(fs::exists(done));
        committed.commit();
        // Left uncommitted on purpose: the end of the scope discards it, so resultNames() below
        // lists the first file alone.
        ResultFile abandoned(files, half);
        abandoned.stream() << "<svg";
    }
    EXPECT_EQ(files.resultNames(), std::vector<std::string>{done});
    files.commit();
    EXPECT_EQ(readFile(done), "<svg/>");
    // Comparing the whole listing also catches a temporary file left behind under another name.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"done.svg"});
}

// A failed run leaves the folder as it found it: earlier results byte for byte, none of its own
// files, no work or temporary file; a complete run leaves exactly its results.
TEST(RunFiles, RollBackRestoresTheFolderAndCommitKeepsOnlyTheResults) {
    for (const bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        const TemporaryDirectory folder;
        // Shares the run's prefix, but this run does not write it, so both endings must keep it.
        const fs::path untouched = folder.write("run_offset_tree.svg", "earlier drawing");
        const fs::path replaced = folder.write("run_aln.tnt", "earlier matrix");
        {
            RunFiles files;
            writeResult(files, replaced, "new matrix");
            writeResult(files, folder.path() / "run_info.txt", "new table");
            WorkFile script(files, (folder.path() / "chg_2tnt.tmp").string());
            script.stream() << "script";
            script.close();
            // The name is taken before the file exists; the plain write that follows plays another
            // program creating it. The run must remove the file although it never opened it.
            files.takeWorkName((folder.path() / "trans.tmp").string());
            folder.write("trans.tmp", "2 2\n");
            // Still open when the run ends. Being declared after `files`, it is destroyed first,
            // and neither ending may leave its name or a temporary file in the folder.
            const ResultFile unfinished(files, (folder.path() / "run_traj.svg").string());
            // The new matrix is readable at its name before the run is committed, so a rollback
            // has to bring the earlier bytes back, not merely drop a pending file.
            EXPECT_EQ(readFile(replaced), "new matrix");
            if (complete) {
                files.commit();
            } else {
                EXPECT_TRUE(files.rollBack());
            }
        }
        if (complete) {
            EXPECT_EQ(folder.entries(),
                      (std::vector<std::string>{"run_aln.tnt", "run_info.txt", "run_offset_tree.svg"}));
            EXPECT_EQ(readFile(replaced), "new matrix");
        } else {
            EXPECT_EQ(folder.entries(), (std::vector<std::string>{"run_aln.tnt", "run_offset_tree.svg"}));
            EXPECT_EQ(readFile(replaced), "earlier matrix");
        }
        EXPECT_EQ(readFile(untouched), "earlier drawing");
    }
}

// Links planted at a result name or a work name are replaced or removed themselves; what they
// point to is never written, whether the run completes or fails.
TEST(RunFiles, NeverWritesThroughALink) {
    for (const bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        const TemporaryDirectory folder;
        const fs::path victim = folder.write("thesis.tex", "my thesis");
        fs::create_symlink(victim, folder.path() / "ages.tmp");
        fs::create_symlink(victim, folder.path() / "run_info.txt");
        {
            RunFiles files;
            WorkFile script(files, (folder.path() / "ages.tmp").string());
            script.stream() << "ages script";
            script.close();
            writeResult(files, folder.path() / "run_info.txt", "table");
            EXPECT_FALSE(fs::is_symlink(folder.path() / "run_info.txt"));
            // The failing case calls no rollBack: leaving the scope uncommitted must undo the run
            // by itself.
            if (complete) {
                files.commit();
            }
        }
        EXPECT_EQ(readFile(victim), "my thesis");
        // A completed run leaves a regular file at the name; a failed one puts the planted link
        // back, as it would any earlier result.
        EXPECT_EQ(fs::is_symlink(folder.path() / "run_info.txt"), !complete);
    }
}

// The input is reached here by a hard link, by its own name and by a symbolic link. Comparing
// names would catch at most the second, so the check has to identify the file itself.
TEST(RunFiles, RefusesANameThatReachesAnInputFile) {
    const TemporaryDirectory folder;
    const fs::path data = folder.write("frogs.txt", "data");
    fs::create_hard_link(data, folder.path() / "frogs_info.txt");
    fs::create_symlink(data, folder.path() / "chg_2tnt.tmp");
    RunFiles files;
    // The extra "." makes this spelling differ from the paths tried below, and the message must
    // quote the input as it was spelled here.
    files.protectInputs({(folder.path() / "." / "frogs.txt").string()});
    for (const std::string name : {"frogs_info.txt", "frogs.txt", "chg_2tnt.tmp"}) {
        SCOPED_TRACE(name);
        const std::string path = (folder.path() / name).string();
        try {
            writeResult(files, path, "table");
            ADD_FAILURE() << "no error";
        } catch (const RunError& error) {
            EXPECT_EQ(std::string(error.what()), "\nError. File \"" + path +
                                                     "\" that the run would write is its input file \"" +
                                                     (folder.path() / "." / "frogs.txt").string() + "\"");
        }
    }
    // Work files fall under the same rule as results, here through the symbolic link.
    EXPECT_THROW(WorkFile(files, (folder.path() / "chg_2tnt.tmp").string()), RunError);
    files.rollBack();
    EXPECT_EQ(readFile(data), "data");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"chg_2tnt.tmp", "frogs.txt", "frogs_info.txt"}));
}

// A result whose name is held by a folder cannot be put in place; the folder is left alone.
TEST(RunFiles, LeavesAFolderAtAResultNameAlone) {
    const TemporaryDirectory folder;
    const fs::path held = folder.path() / "run_disparity.out";
    fs::create_directory(held);
    RunFiles files;
    {
        ResultFile table(files, held.string());
        table.stream() << "Aligned_stg,Disparity,Pairs,Relative\n";
        // Opening and streaming succeed because the text is not yet at its final name; the folder
        // in the way is met at the commit.
        EXPECT_THROW(table.commit(), RunError);
    }
    // The failed result must not upset the rollback, and the listing below shows that its
    // temporary file is gone as well.
    files.rollBack();
    EXPECT_TRUE(fs::is_directory(held));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"run_disparity.out"});
}

// The folder "missing" is never made, so each action must throw on creation, before any text could
// be lost.
TEST(OutputFiles, NameTheFileThatCannotBeCreated) {
    const TemporaryDirectory folder;
    const std::string svg = (folder.path() / "missing/run_traj.svg").string();
    const std::string ages = (folder.path() / "missing/ages.tmp").string();
    const std::string missing = (folder.path() / "missing").string();
    RunFiles files;
    // Wrapping the actions as functions delays them until the loop's try block, so one that fails
    // to throw is reported and the remaining cases still run.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { ResultFile(files, svg); }, "\nError. File \"" + svg + "\" could not be created"},
        {[&] { WorkFile(files, ages); }, "\nError. File \"" + ages + "\" could not be created"},
        // The run's private folder is a name of its own: the message says which folder is missing.
        {[&] { files.privateFolder(missing); }, "\nError. File \"" + missing +
                                                    "/.vorlan-tnt\" could not be created: its folder \"" +
                                                    missing + "\" does not exist"},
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

// The journal reads back every name whole, blanks, colons and line breaks included, and a last
// line cut short by a kill is left out.
TEST(RunJournal, ReadsBackWhatItRecorded) {
    const TemporaryDirectory folder;
    const fs::path journalPath = folder.write("journal", "");
    // The descriptor appends, so records follow one another in the order of the calls below.
    const int descriptor = ::open(journalPath.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(descriptor, 0);
    const RunJournal journal(descriptor);
    journal.start("journal");
    journal.recordWorkName("journal", "chg_2tnt.tmp");
    // The line break inside the name would end a record read line by line. The empty second name
    // must come back empty without disturbing the claim after it.
    journal.recordClaim("journal", {"my run:\n 1_info.txt", ""});
    journal.recordClaim("journal", {"run_aln.tnt", "run_aln.tnt.x1Y2z3.earlier"});
    ::close(descriptor);

    RunRecord record;
    // The added record announces 12 characters and holds three, as if the write of "chg_2tnt.tmp"
    // had been cut off. Reading still succeeds, and the name count below stays at one.
    ASSERT_TRUE(readRunJournal(readFile(journalPath) + "W 12:chg", record));
    EXPECT_EQ(record.workNames, std::vector<std::string>{"chg_2tnt.tmp"});
    ASSERT_EQ(record.results.size(), 2u);
    EXPECT_EQ(record.results[0].path, "my run:\n 1_info.txt");
    EXPECT_EQ(record.results[0].setAside, "");
    EXPECT_EQ(record.results[1].setAside, "run_aln.tnt.x1Y2z3.earlier");
    // No commit was recorded, so the record must describe an unfinished run.
    EXPECT_FALSE(record.committed);

    RunRecord other;
    // Text that does not start as a journal is refused outright, unlike a journal with a damaged
    // end.
    EXPECT_FALSE(readRunJournal("my own notes\n", other));
}

} // namespace
} // namespace vorlan
