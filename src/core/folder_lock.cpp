#include "core/folder_lock.h"

#include "core/errors.h"
#include "core/interruption.h"
#include "core/lock_file.h"
#include "core/path_names.h"
#include "core/process_groups.h"
#include "core/safe_files.h"
#include "core/text_format.h"

#include <utility>

namespace vorlan {

namespace {

// How often a waiting run tries the lock again when no signal wakes it first.
constexpr int kRetryMilliseconds = 100;

RunError lockNotCreated(const std::string& path) {
    return RunError(formatText("\nError. File \"%s\" could not be created", path.c_str()));
}

std::string otherNameMessage(const std::string& path) {
    return formatText("\nError. File \"%s\" has another name as well (a hard link): the journal of a run "
                      "would be written into that other file too; move it away",
                      path.c_str());
}

// A lock file with a second name would carry the journal into a file elsewhere.
bool hasOneName(int descriptor) {
    const long names = nameCount(descriptor);
    return names >= 0 && names <= 1;
}

int openLock(const std::string& path) {
    const int descriptor = openLockFile(path);
    if (descriptor < 0) {
        throw lockNotCreated(path);
    }
    return descriptor;
}

bool tryLock(int descriptor, const std::string& path) {
    switch (tryExclusiveLock(descriptor)) {
    case LockAttempt::Taken:
        return true;
    case LockAttempt::Busy:
        return false;
    case LockAttempt::Failed:
        break;
    }
    throw lockNotCreated(path);
}

void waitForLock(int descriptor, const std::string& path) {
    while (!tryLock(descriptor, path)) {
        throwIfInterrupted();
        waitForInterruption(kRetryMilliseconds);
        throwIfInterrupted();
    }
}

// The run that held the lock removes the lock file before it lets go: a lock taken on a file no
// longer at the name guards nothing, and is taken again on the file there now.
bool stillAtTheName(int descriptor, const std::string& path) {
    FileIdentity held;
    FileIdentity named;
    return identifyDescriptor(descriptor, held) && identifyName(path, named) && held == named;
}

// Why recovery refuses the text left in the lock file `path` of `folder`, "" when it does not: not
// a journal, or a journal that names what no run could have made, or a file of another user.
// `record` receives the journal, its names as seen from the working folder.
std::string journalProblem(const std::string& folder, const std::string& path, const std::string& text,
                           const ResultNameTest& isResultName, RunRecord& record) {
    if (text.empty()) {
        return "";
    }
    RunRecord asWritten;
    if (!readRunJournal(text, asWritten)) {
        return formatText("\nError. File \"%s\" holds something else than the journal of a run: move it away",
                          path.c_str());
    }
    const std::string foreign = firstForeignName(asWritten, isResultName);
    if (!foreign.empty()) {
        return formatText("\nError. File \"%s\" holds a journal that names \"%s\", which no run in this "
                          "folder could have made: nothing was undone; move the file away",
                          path.c_str(), foreign.c_str());
    }
    record = recordSeenFrom(asWritten, folder);
    const std::string otherUsers = firstNameOfAnotherUser(record);
    if (!otherUsers.empty()) {
        return formatText("\nError. File \"%s\" holds a journal that names \"%s\", a file of another "
                          "user: nothing was undone; move the file away",
                          path.c_str(), otherUsers.c_str());
    }
    return "";
}

void endKilledTnt(const RunRecord& record) {
    for (const int group : record.processGroups) {
        for (const std::string& folder : record.privateFolders) {
            endProcessGroupWorkingIn(group, folder);
        }
    }
}

} // namespace

FolderLock::FolderLock(std::ostream& notes, std::string folder)
    : folder_(std::move(folder)), path_(pathInFolder(folder_, kLockFileName)) {
    bool noted = false;
    for (;;) {
        const int descriptor = openLock(path_);
        try {
            if (!tryLock(descriptor, path_)) {
                if (!noted) {
                    notes << (folder_ == "."
                                  ? std::string("Note: waiting for another run in this folder\n")
                                  : "Note: waiting for another run in the folder " + folder_ + "\n");
                    notes.flush();
                    noted = true;
                }
                waitForLock(descriptor, path_);
            }
        } catch (...) {
            closeDescriptor(descriptor);
            throw;
        }
        if (stillAtTheName(descriptor, path_)) {
            descriptor_ = descriptor;
            break;
        }
        closeDescriptor(descriptor);
    }
    if (!hasOneName(descriptor_)) {
        closeDescriptor(descriptor_);
        throw RunError(otherNameMessage(path_));
    }
    leftText_ = readWholeFile(descriptor_);
}

FolderLock::~FolderLock() {
    if (!keepFile_) {
        removeName(path_);
    }
    closeDescriptor(descriptor_);
}

int FolderLock::startJournal() {
    if (!emptyFile(descriptor_)) {
        throw RunError(formatText("\nError. File \"%s\" could not be written", path_.c_str()));
    }
    RunJournal(descriptor_).start(path_);
    return descriptor_;
}

void FolderLock::recoverKilledRun(std::ostream& notes, const ResultNameTest& isResultName) {
    RunRecord record;
    const std::string problem = journalProblem(folder_, path_, leftText_, isResultName, record);
    if (!problem.empty()) {
        keepFile_ = true;
        throw RunError(problem);
    }
    if (record.empty()) {
        return;
    }
    endKilledTnt(record);
    if (record.committed) {
        finishRecord(record);
        forgetJournal();
        notes << "Note: an earlier run in this folder was killed after its results were complete: the "
                 "files it set aside were removed\n";
        return;
    }
    if (!rollBackRecord(record)) {
        keepFile_ = true;
        throw RunError(
            formatText("\nError. An earlier run in this folder was killed and its files could not all "
                       "be put back: see \"%s\"",
                       path_.c_str()));
    }
    forgetJournal();
    notes << "Note: an earlier run in this folder was killed: its files were removed and the earlier results "
             "put back\n";
}

// A journal undone must not be undone again by a later run, should this one be killed too.
void FolderLock::forgetJournal() {
    if (!emptyFile(descriptor_)) {
        throw RunError(formatText("\nError. File \"%s\" could not be written", path_.c_str()));
    }
}

} // namespace vorlan

namespace vorlan {

std::string lockFileProblem(const std::string& folder, const ResultNameTest& isResultName) {
    const std::string path = pathInFolder(folder, kLockFileName);
    const int descriptor = openExistingFile(path);
    if (descriptor < 0) {
        return "";
    }
    const bool oneName = hasOneName(descriptor);
    const std::string text = readWholeFile(descriptor);
    closeDescriptor(descriptor);
    if (!oneName) {
        return otherNameMessage(path);
    }
    RunRecord record;
    return journalProblem(folder, path, text, isResultName, record);
}

} // namespace vorlan
