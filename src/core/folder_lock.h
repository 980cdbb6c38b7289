// One run at a time in a folder: an exclusive lock (flock) on the lock file ".vorlan.lock" of the
// folder, held from before a run writes its first file until it has committed or rolled back. A
// run whose results go to another folder holds that folder's lock too. The lock file of the
// working folder also holds the run's journal, so a run killed with SIGKILL leaves it behind and
// the next run in the folder finds there what to undo.
#pragma once

#include "core/run_journal.h"

#include <ostream>
#include <string>

namespace vorlan {

inline constexpr const char* kLockFileName = ".vorlan.lock";

class FolderLock {
  public:
    // Takes the lock of `folder`. While another run holds it, writes one note on `notes` and
    // waits. A RunError when the lock file cannot be created or has another name as well (a hard
    // link); RunInterrupted when a signal comes while waiting.
    explicit FolderLock(std::ostream& notes, std::string folder = ".");
    // Removes the lock file and lets the next run go on.
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // The lock file's path, as messages name it.
    const std::string& path() const { return path_; }

    // What the lock file held when the lock was taken: empty after a run that ended by itself, a
    // journal after a run that was killed.
    const std::string& leftText() const { return leftText_; }

    // Ends the killed run's TNT, then undoes what the run recorded in the lock file (or finishes
    // its commit) and says on `notes` what was done. A RunError, touching nothing, when the file
    // holds no journal, or one that names a file no run could have made (`isResultName` knows the
    // results) or a file of another user; a RunError when an earlier result cannot be put back.
    // The run must not go on over it, and the file is kept for the next try.
    void recoverKilledRun(std::ostream& notes, const ResultNameTest& isResultName);

    // Empties the lock file and starts this run's journal in it; the descriptor to append to.
    int startJournal();

    // The journal stays in the lock file when the lock is let go: a rollback that could not put
    // every earlier result back is tried again by the next run.
    void keepJournal() { keepFile_ = true; }

  private:
    void forgetJournal();

    std::string folder_;
    std::string path_;
    int descriptor_ = -1;
    std::string leftText_;
    bool keepFile_ = false;
};

// What a run would say of the lock file of `folder` before it starts: the message of a lock file
// with another name, or of a left journal that recovery would refuse; "" when a run can go on.
std::string lockFileProblem(const std::string& folder, const ResultNameTest& isResultName);

} // namespace vorlan
