// The files of a run as one transaction: work files under their fixed names, result files that
// are written under unique temporary names and renamed into place, and the record of every name
// the run took. However the run ends, the folder then holds either the run's complete results or
// what it held before: a run that fails takes its files back and puts back the earlier results
// it had set aside; a run that completes removes those. Nothing is ever written through a link
// or into a file that was already there.
#pragma once

#include "core/run_journal.h"
#include "core/safe_files.h"

#include <ostream>
#include <string>
#include <vector>

namespace vorlan {

class RunFiles {
  public:
    RunFiles() = default;
    // What was neither committed nor rolled back (an exception on its way out) is rolled back.
    ~RunFiles();
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;

    // From now on every change is also written, before it is made, to the journal at
    // `descriptor` (the folder's lock file, named `fileName` in messages).
    void keepJournal(int descriptor, const std::string& fileName);

    // The output prefix of the run, recorded first: recovery knows from it which names the run
    // could have made.
    void recordOutputPrefix(const std::string& prefix);

    // The run's private folder inside `nearFolder` (made at the first call, mode 0700, and the
    // same folder afterwards), removed with everything in it however the run ends. A RunError
    // when it cannot be made.
    const std::string& privateFolder(const std::string& nearFolder);

    // The process group of a child at work in the private folder: a run killed meanwhile leaves
    // it in the journal, and the next run ends the group before it undoes anything.
    void recordProcessGroup(int group);

    // The run's input files: a name that reaches one of them is never taken (a RunError naming
    // both files).
    void protectInputs(const std::vector<std::string>& inputPaths);
    void requireNotInput(const std::string& path) const;

    // A work file of a fixed name (a script, a log TNT is asked to write): what a stale run left
    // there is removed (a link itself, never its target), and the name is removed again however
    // the run ends.
    void takeWorkName(const std::string& path);

    // A new, unique name beside `nearPath` ending in `suffix`, removed however the run ends.
    std::string takeTemporaryName(const std::string& nearPath, const std::string& suffix);

    // Takes a result name before anything is put there: what stands there (an earlier result,
    // a link) is set aside, to be put back if the run fails and removed once it completes. A
    // folder at the name is not moved: a RunError naming the file.
    void takeResultName(const std::string& path);

    // Takes the result name and renames the complete file `temporaryPath` into place; which file
    // that is is recorded first, so that a rollback removes the name only while it holds it.
    void placeResult(const std::string& temporaryPath, const std::string& path);

    // The run is complete: the earlier results set aside and the work files are removed. The
    // record starts anew.
    void commit();

    // The run failed: its files are removed and the earlier results put back; the record starts
    // anew. False when some earlier result could not be put back (it stays under its set-aside
    // name).
    bool rollBack();

    // The result names the run took, in order.
    std::vector<std::string> resultNames() const;

  private:
    RunRecord record_;
    RunJournal journal_;
    std::string journalName_;
    std::vector<FileIdentity> inputs_;
    std::vector<std::string> inputPaths_;
    std::string privateFolder_;
};

// A file written under its final name ("chg_2tnt.tmp", "ages.tmp", ...), taken as a work name of
// the run and created anew: a RunError naming it when it cannot be created or written.
class WorkFile {
  public:
    WorkFile(RunFiles& files, std::string path);
    std::ostream& stream() { return out_; }
    // Flushes and closes the file; a RunError naming it when the text did not reach the disk.
    void close();

  private:
    std::string path_;
    DescriptorBuffer buffer_;
    std::ostream out_;
};

// A result file written under a unique temporary name in the same folder. commit() puts it under
// its own name; a file never committed is removed, so a failed run leaves no result that looks
// complete.
class ResultFile {
  public:
    ResultFile(RunFiles& files, std::string path);
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    std::ostream& stream() { return out_; }
    // Closes the temporary file; a RunError naming the file when the text did not reach the disk.
    void close();
    // Closes if still open, then renames the temporary file into place.
    void commit();

  private:
    RunFiles& files_;
    std::string path_;
    std::string temporaryPath_;
    DescriptorBuffer buffer_;
    std::ostream out_;
    bool committed_ = false;
};

// Deletes a work file or log once it has served; a name already gone is no error.
void removeWorkFile(const std::string& path);

} // namespace vorlan
