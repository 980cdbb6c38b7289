// What a run has done to its folders, kept in memory and, line by line before each change, on
// disk: its output prefix, the private folder where TNT works and TNT's process group, the work
// and temporary names it created, the result names it took (where it set aside what stood there,
// and which file it put there), and whether it committed. A run that fails undoes its record; a
// run killed with SIGKILL leaves the record on disk, and the next run in the folder undoes it from
// there, once it has seen that the record names only what such a run could have made.
#pragma once

#include "core/safe_files.h"

#include <functional>
#include <string>
#include <vector>

namespace vorlan {

// A result name the run took; `setAside` is where the earlier file at that name was moved, empty
// when the name was free. `placed` once the run's own file (`placedFile`) went to the name.
struct ResultClaim {
    std::string path;
    std::string setAside;
    bool placed = false;
    FileIdentity placedFile = {};
};

struct RunRecord {
    std::string outputPrefix;
    std::vector<std::string> privateFolders;
    std::vector<int> processGroups;
    std::vector<std::string> workNames;
    std::vector<ResultClaim> results;
    bool committed = false;

    bool empty() const {
        return privateFolders.empty() && processGroups.empty() && workNames.empty() && results.empty() &&
               !committed;
    }
};

// Puts the folder back as it was before the run: the run's files still at the names it took are
// removed and the set-aside files put back, latest first; the work and temporary files and the
// private folders are removed. A name that holds another file than the one the run put there (a
// later run's result) is left alone. Returns false when something could not be put back.
bool rollBackRecord(const RunRecord& record);

// Ends a committed run: the set-aside earlier results, any work file left and the private
// folders are removed.
void finishRecord(const RunRecord& record);

// Whether `path` is a result a run with the output prefix `outputPrefix` could write.
using ResultNameTest = std::function<bool(const std::string& outputPrefix, const std::string& path)>;

// The first name of the record that no run could have made ("" when there is none): results
// must pass `isResultName`; temporary and set-aside names are a result's name, a unique part and
// ".part" or ".earlier"; private folders lie in the working folder or the prefix's folder; work
// files lie in a private folder of the record.
std::string firstForeignName(const RunRecord& record, const ResultNameTest& isResultName);

// The first name of the record that stands on disk and belongs to someone else ("" when none).
std::string firstNameOfAnotherUser(const RunRecord& record);

// The record with every relative name read from inside `folder`, as a journal found in that folder
// names them.
RunRecord recordSeenFrom(const RunRecord& record, const std::string& folder);

// The on-disk form: a first line that says what the file is, then one line per change, each name
// written as its length, ":" and its bytes, so that any name reads back whole.
class RunJournal {
  public:
    RunJournal() = default; // records in memory only
    explicit RunJournal(int descriptor) : descriptor_(descriptor) {}

    // Each throws a RunError naming `fileName` when the line cannot be written.
    void start(const std::string& fileName) const;
    void recordOutputPrefix(const std::string& fileName, const std::string& prefix) const;
    void recordPrivateFolder(const std::string& fileName, const std::string& path) const;
    void recordProcessGroup(const std::string& fileName, int group) const;
    void recordWorkName(const std::string& fileName, const std::string& path) const;
    void recordClaim(const std::string& fileName, const ResultClaim& claim) const;
    void recordPlacedFile(const std::string& fileName, const ResultClaim& claim) const;
    void recordCommit(const std::string& fileName) const;

  private:
    void append(const std::string& fileName, const std::string& line) const;

    int descriptor_ = -1;
};

// Reads a journal's text back; false when the text is not a journal of this program. A last line
// cut short (the run was killed while writing it) is left out.
bool readRunJournal(const std::string& text, RunRecord& record);

} // namespace vorlan
