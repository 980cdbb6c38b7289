// One run at a time in a folder: an exclusive lock (flock) on the lock file ".vorlan.lock" of the
// working folder, held from before a run writes its first file until it has committed or rolled
// back. The lock file also holds the run's journal, so a run killed with SIGKILL leaves it behind
// and the next run in the folder finds there what to undo.
#pragma once

#include "core/run_journal.h"

#include <ostream>
#include <string>

namespace vorlan {

inline constexpr const char* kLockFileName = ".vorlan.lock";

class FolderLock {
  public:
    // Takes the lock of the current folder. While another run holds it, writes one note on
    // `notes` and waits. A RunError when the lock file cannot be created; RunInterrupted when a
    // signal comes while waiting.
    explicit FolderLock(std::ostream& notes);
    // Removes the lock file and lets the next run go on.
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // What the lock file held when the lock was taken: empty after a run that ended by itself, a
    // journal after a run that was killed.
    const std::string& leftText() const { return leftText_; }

    // Undoes what a killed run recorded in the lock file (or finishes its commit) and says on
    // `notes` what was done. A RunError when the file holds no journal or an earlier result cannot
    // be put back: the run must not go on over it, and the file is kept for the next try.
    void recoverKilledRun(std::ostream& notes);

    // Empties the lock file and starts this run's journal in it; the descriptor to append to.
    int startJournal();

    // The journal stays in the lock file when the lock is let go: a rollback that could not put
    // every earlier result back is tried again by the next run.
    void keepJournal() { keepFile_ = true; }

  private:
    int descriptor_ = -1;
    std::string leftText_;
    bool keepFile_ = false;
};

} // namespace vorlan
