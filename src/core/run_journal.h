// What a run has done to its folder, kept in memory and, line by line before each change, on disk:
// the work and temporary names it created, the result names it took (and where it set aside what
// stood there), and whether it committed. A run that fails undoes its record; a run killed with
// SIGKILL leaves the record on disk, and the next run in the folder undoes it from there.
#pragma once

#include <string>
#include <vector>

namespace vorlan {

// A result name the run took; `setAside` is where the earlier file at that name was moved, empty
// when the name was free.
struct ResultClaim {
    std::string path;
    std::string setAside;
};

struct RunRecord {
    std::vector<std::string> workNames;
    std::vector<ResultClaim> results;
    bool committed = false;

    bool empty() const { return workNames.empty() && results.empty() && !committed; }
};

// Puts the folder back as it was before the run: this run's files at the taken names are removed
// and the set-aside files put back, latest first; the work and temporary files are removed. A
// claim whose set-aside file does not exist never moved anything, and its name is left alone.
// Returns false when something could not be put back.
bool rollBackRecord(const RunRecord& record);

// Ends a committed run: the set-aside earlier results and any work file left are removed.
void finishRecord(const RunRecord& record);

// The on-disk form: a first line that says what the file is, then one line per change, each name
// written as its length, ":" and its bytes, so that any name reads back whole.
class RunJournal {
  public:
    RunJournal() = default; // records in memory only
    explicit RunJournal(int descriptor) : descriptor_(descriptor) {}

    // Each throws a RunError naming `fileName` when the line cannot be written.
    void start(const std::string& fileName) const;
    void recordWorkName(const std::string& fileName, const std::string& path) const;
    void recordClaim(const std::string& fileName, const ResultClaim& claim) const;
    void recordCommit(const std::string& fileName) const;

  private:
    void append(const std::string& fileName, const std::string& line) const;

    int descriptor_ = -1;
};

// Reads a journal's text back; false when the text is not a journal of this program. A last line
// cut short (the run was killed while writing it) is left out.
bool readRunJournal(const std::string& text, RunRecord& record);

} // namespace vorlan
