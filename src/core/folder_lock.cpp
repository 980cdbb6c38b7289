/*
 * Holds the lock on the working folder for a run and deals with what a killed run left in it. The
 * constructor opens the lock file, locks it, checks that the locked file is still the one at the
 * name, and only then reads its text into leftText_. recoverKilledRun works from that copy, yet
 * belongs before startJournal, which empties the file: a journal that cannot be fully undone must
 * still be on disk for the next run.
 */
#include "core/folder_lock.h"

#include "core/errors.h"
#include "core/interruption.h"
#include "core/safe_files.h"
#include "core/text_format.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlan {

namespace {

// How often a waiting run tries the lock again when no signal wakes it first.
constexpr int kRetryMilliseconds = 100;

RunError lockNotCreated() {
    return RunError(formatText("\nError. File \"%s\" could not be created", kLockFileName));
}

// Opens the file already there as readily as a new one, without emptying it, because its text may
// be the journal of a killed run.
int openLockFile() {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int descriptor = ::open(kLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (descriptor >= 0) {
            struct stat status {};
            // A device, for example, can open without error but cannot hold a journal.
            if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
                return descriptor;
            }
            ::close(descriptor);
            throw lockNotCreated();
        }
        // A link planted at the name is removed, never followed.
        if ((errno != ELOOP && errno != EINTR) || !removeName(kLockFileName)) {
            break;
        }
    }
    throw lockNotCreated();
}

// False means that the lock is held elsewhere or the call was interrupted, so trying again makes
// sense; any other error would not go away and is thrown.
bool tryLock(int descriptor) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
        throw lockNotCreated();
    }
    return false;
}

// poll() cannot watch a flock, so the lock is tried again after each sleep, which a signal cuts
// short. Without a wake descriptor the count of 0 turns poll() into a plain sleep. The check after
// the sleep keeps a run that was told to stop from taking a lock that has just come free.
void waitForLock(int descriptor) {
    const int wake = interruptionWakeDescriptor();
    while (!tryLock(descriptor)) {
        throwIfInterrupted();
        pollfd watched{wake, POLLIN, 0};
        ::poll(&watched, wake >= 0 ? 1 : 0, kRetryMilliseconds);
        throwIfInterrupted();
    }
}

// The run that held the lock removes the lock file before it lets go: a lock taken on a file no
// longer at the name guards nothing, and is taken again on the file there now.
bool stillAtTheName(int descriptor) {
    struct stat held {};
    struct stat named {};
    return ::fstat(descriptor, &held) == 0 && ::lstat(kLockFileName, &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

std::string readAll(int descriptor) {
    std::string text;
    char block[4096];
    ::lseek(descriptor, 0, SEEK_SET);
    for (;;) {
        const ssize_t count = ::read(descriptor, block, sizeof(block));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        text.append(block, static_cast<std::size_t>(count));
    }
    return text;
}

} // namespace

FolderLock::FolderLock(std::ostream& notes) {
    bool noted = false;
    for (;;) {
        const int descriptor = openLockFile();
        // A constructor that throws gets no destructor call, so the descriptor has to be closed
        // here.
        try {
            if (!tryLock(descriptor)) {
                if (!noted) {
                    notes << "Note: waiting for another run in this folder\n";
                    notes.flush();
                    noted = true;
                }
                waitForLock(descriptor);
            }
        } catch (...) {
            ::close(descriptor);
            throw;
        }
        if (stillAtTheName(descriptor)) {
            descriptor_ = descriptor;
            break;
        }
        ::close(descriptor);
    }
    leftText_ = readAll(descriptor_);
}

// The name goes before the descriptor is closed, since closing lets the lock go. The other way
// round, the next run could lock this file, find it still at the name, and then have it removed
// under it.
FolderLock::~FolderLock() {
    if (!keepFile_) {
        removeName(kLockFileName);
    }
    ::close(descriptor_);
}

int FolderLock::startJournal() {
    // Cutting the file leaves the offset where readAll ended; without the seek the journal would
    // start after a gap of zero bytes.
    if (::ftruncate(descriptor_, 0) != 0 || ::lseek(descriptor_, 0, SEEK_SET) != 0) {
        throw RunError(formatText("\nError. File \"%s\" could not be written", kLockFileName));
    }
    RunJournal(descriptor_).start(kLockFileName);
    return descriptor_;
}

void FolderLock::recoverKilledRun(std::ostream& notes) {
    if (leftText_.empty()) {
        return;
    }
    RunRecord record;
    if (!readRunJournal(leftText_, record)) {
        // Set before the throw, so that the destructor leaves the file for the next run.
        keepFile_ = true;
        throw RunError(
            formatText("\nError. File \"%s\" holds something else than the journal of a run: move it "
                       "away",
                       kLockFileName));
    }
    if (record.empty()) {
        return;
    }
    // A recorded commit means the new results are all in place, so the run is completed forward;
    // rolling back would throw away good results.
    if (record.committed) {
        finishRecord(record);
        notes << "Note: an earlier run in this folder was killed after its results were complete: the "
                 "files it set aside were removed\n";
        return;
    }
    if (!rollBackRecord(record)) {
        keepFile_ = true;
        throw RunError(
            formatText("\nError. An earlier run in this folder was killed and its files could not all "
                       "be put back: see \"%s\"",
                       kLockFileName));
    }
    notes << "Note: an earlier run in this folder was killed: its files were removed and the earlier results "
             "put back\n";
}

} // namespace vorlan
