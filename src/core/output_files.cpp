/*
 * Keeps account of each name a run takes, so that its files can be committed together or taken
 * back. RunFiles writes a name to the journal, then to record_, and only then touches the file
 * system, so a kill between two steps leaves a journal that already names what may exist. WorkFile
 * writes straight to its path, while ResultFile writes to a temporary file that placeResult
 * renames into place. Commit and rollback both empty record_, which is what tells the destructor
 * that nothing is left to undo.
 */
#include "core/output_files.h"

#include "core/errors.h"
#include "core/path_names.h"
#include "core/private_folders.h"
#include "core/text_format.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace vorlan {

namespace {

RunError notCreated(const std::string& path) {
    return RunError(formatText("\nError. File \"%s\" could not be created", path.c_str()));
}

RunError notWritten(const std::string& path) {
    return RunError(formatText("\nError. File \"%s\" could not be written", path.c_str()));
}

// A fresh name that nothing stood at a moment ago may be taken in between by someone else: a few
// more names are tried before giving up.
constexpr int kNameTries = 8;

int createWorkFile(RunFiles& files, const std::string& path) {
    files.takeWorkName(path);
    const int descriptor = createNewFile(path);
    if (descriptor < 0) {
        throw notCreated(path);
    }
    return descriptor;
}

// Only EEXIST earns another name, since a fresh name does not cure other errors. The message gives
// the result's path, because the temporary name would mean nothing to the user.
int createTemporaryFile(RunFiles& files, const std::string& path, std::string& temporaryPath) {
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        temporaryPath = files.takeTemporaryName(path, ".part");
        const int descriptor = createNewFile(temporaryPath);
        if (descriptor >= 0) {
            return descriptor;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    temporaryPath.clear();
    throw notCreated(path);
}

} // namespace

// An exception that unwinds the run before commit() ends here, and the files are taken back.
RunFiles::~RunFiles() {
    if (!record_.empty()) {
        rollBack();
    }
}

void RunFiles::keepJournal(int descriptor, const std::string& fileName) {
    journal_ = RunJournal(descriptor);
    journalName_ = fileName;
}

void RunFiles::recordOutputPrefix(const std::string& prefix) {
    journal_.recordOutputPrefix(journalName_, prefix);
    record_.outputPrefix = prefix;
}

// The folder is made at the first call, and later calls return the same one whatever `nearFolder`
// they pass, until a commit or rollback clears it.
const std::string& RunFiles::privateFolder(const std::string& nearFolder) {
    int error = 0;
    for (int attempt = 0; privateFolder_.empty() && attempt < kNameTries; ++attempt) {
        const std::string path = privateFolderName(nearFolder);
        journal_.recordPrivateFolder(journalName_, path);
        record_.privateFolders.push_back(path);
        if (createPrivateFolder(path)) {
            privateFolder_ = path;
            continue;
        }
        // What stands at the name is not the run's: it is never removed with the run's files.
        error = errno;
        record_.privateFolders.pop_back();
        if (error != EEXIST) {
            break;
        }
    }
    if (privateFolder_.empty()) {
        // The name is the run's own, unknown to the user: the folder that is missing is what to mend.
        std::string message = notCreated(pathInFolder(nearFolder, kPrivateFolderStem)).what();
        if (error == ENOENT) {
            message += formatText(": its folder \"%s\" does not exist", nearFolder.c_str());
        }
        throw RunError(message);
    }
    return privateFolder_;
}

void RunFiles::recordProcessGroup(int group) {
    journal_.recordProcessGroup(journalName_, group);
    record_.processGroups.push_back(group);
}

// The two lists grow together, so one index gives an input's identity and its path. A path that
// cannot be identified enters neither.
void RunFiles::protectInputs(const std::vector<std::string>& inputPaths) {
    for (const std::string& path : inputPaths) {
        FileIdentity identity;
        if (identifyFile(path, identity)) {
            inputs_.push_back(identity);
            inputPaths_.push_back(path);
        }
    }
}

// Compares the identity of the file found rather than the spelling of its path. A path where
// nothing can be identified, such as a result not yet written, passes.
void RunFiles::requireNotInput(const std::string& path) const {
    FileIdentity identity;
    if (!identifyFile(path, identity)) {
        return;
    }
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        if (inputs_[i] == identity) {
            throw RunError(
                formatText("\nError. File \"%s\" that the run would write is its input file \"%s\"",
                           path.c_str(), inputPaths_[i].c_str()));
        }
    }
}

// The input check comes first because the name is removed below. A path taken again is not
// journaled twice, but whatever stands there is still removed, so the file can be created anew.
void RunFiles::takeWorkName(const std::string& path) {
    requireNotInput(path);
    if (std::find(record_.workNames.begin(), record_.workNames.end(), path) == record_.workNames.end()) {
        journal_.recordWorkName(journalName_, path);
        record_.workNames.push_back(path);
    }
    if (!removeName(path)) {
        throw notCreated(path);
    }
}

std::string RunFiles::takeTemporaryName(const std::string& nearPath, const std::string& suffix) {
    std::string path = uniqueNameBeside(nearPath, suffix);
    journal_.recordWorkName(journalName_, path);
    record_.workNames.push_back(path);
    return path;
}

void RunFiles::takeResultName(const std::string& path) {
    const auto taken = std::find_if(record_.results.begin(), record_.results.end(),
                                    [&](const ResultClaim& claim) { return claim.path == path; });
    // Without this return, a second claim would take the run's own placed result for an earlier
    // one and set it aside.
    if (taken != record_.results.end()) {
        return;
    }
    requireNotInput(path);
    if (isFolder(path)) {
        throw notCreated(path);
    }
    // An empty `setAside` means that nothing stood at the path, so there is nothing to put back.
    ResultClaim claim{path, ""};
    if (nameExists(path)) {
        claim.setAside = uniqueNameBeside(path, ".earlier");
    }
    // Journaled before the rename below: a run killed between the two has already noted where the
    // earlier result went.
    journal_.recordClaim(journalName_, claim);
    record_.results.push_back(claim);
    if (!claim.setAside.empty() && !renameToFreeName(path, claim.setAside)) {
        throw notCreated(path);
    }
}

// Claims the path if that has not been done yet, so the search that follows always finds its
// claim. The temporary file's identity is journaled before the rename, because the rename puts
// that same file at `path`.
void RunFiles::placeResult(const std::string& temporaryPath, const std::string& path) {
    takeResultName(path);
    auto claim = std::find_if(record_.results.begin(), record_.results.end(),
                              [&](const ResultClaim& taken) { return taken.path == path; });
    if (!identifyName(temporaryPath, claim->placedFile)) {
        throw notCreated(path);
    }
    claim->placed = true;
    journal_.recordPlacedFile(journalName_, *claim);
    if (!replaceName(temporaryPath, path)) {
        throw notCreated(path);
    }
}

// The commit is journaled before any finishing work, so a run killed during finishRecord is
// completed by the next one rather than undone.
void RunFiles::commit() {
    journal_.recordCommit(journalName_);
    record_.committed = true;
    finishRecord(record_);
    record_ = RunRecord{};
    privateFolder_.clear();
}

// The record is dropped even when the rollback was not whole, so the destructor does not repeat it
// and the returned value is the caller's only sign.
bool RunFiles::rollBack() {
    const bool whole = rollBackRecord(record_);
    record_ = RunRecord{};
    privateFolder_.clear();
    return whole;
}

// In the order the names were first claimed; empty once the run has committed or rolled back.
std::vector<std::string> RunFiles::resultNames() const {
    std::vector<std::string> names;
    for (const ResultClaim& claim : record_.results) {
        names.push_back(claim.path);
    }
    return names;
}

WorkFile::WorkFile(RunFiles& files, std::string path)
    : path_(std::move(path)), buffer_(createWorkFile(files, path_)), out_(&buffer_) {}

void WorkFile::close() {
    out_.flush();
    // The buffer is closed before the stream's state is looked at, so the file is closed even when
    // an earlier write failed.
    if (!buffer_.close() || !out_) {
        throw notWritten(path_);
    }
}

// createTemporaryFile fills temporaryPath_ while buffer_ is being initialised, so temporaryPath_
// has to be declared before buffer_, or its own initialisation would come later and wipe the name.
ResultFile::ResultFile(RunFiles& files, std::string path)
    : files_(files), path_(std::move(path)), buffer_(createTemporaryFile(files, path_, temporaryPath_)),
      out_(&buffer_) {}

ResultFile::~ResultFile() {
    if (!committed_) {
        buffer_.close();
        removeName(temporaryPath_);
    }
}

// May be called again, as commit() does: the second call skips the closing, but a failure kept in
// the stream's state throws again.
void ResultFile::close() {
    if (buffer_.isOpen()) {
        out_.flush();
        if (!buffer_.close()) {
            out_.setstate(std::ios::badbit);
        }
    }
    if (!out_) {
        throw notWritten(path_);
    }
}

// Closing first means that a failed write throws before the path is claimed and an earlier result
// moved.
void ResultFile::commit() {
    close();
    files_.placeResult(temporaryPath_, path_);
    committed_ = true;
}

void removeWorkFile(const std::string& path) {
    removeName(path);
}

} // namespace vorlan
