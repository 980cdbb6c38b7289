// Writing the files of a run: work files under their final names, result files that appear
// under their own names only once complete, and the ledger of every file a run creates or
// overwrites, so that a run that fails can take them all back.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace vorlan {

// Every file this run created or overwrote (result files, work files, and the logs and drawings
// that TNT is asked to write), each named once, in the order the run first touched it. A failed
// run removes them all; files of earlier runs that this run never touched are not in it.
struct RunFiles {
    std::vector<std::string> paths;
};

// Adds `path` to the ledger unless it is there already. Called before the file is created, so a
// run that fails while writing it still takes it back.
void recordRunFile(RunFiles& files, const std::string& path);

// Removes every file in the ledger (those already gone are no error) and empties it.
void removeRunFiles(RunFiles& files);

// A file written under its final name ("chg_2tnt.tmp", "ages.tmp", ...), recorded in the ledger:
// a RunError naming it when it cannot be created or written.
class WorkFile {
  public:
    WorkFile(RunFiles& files, std::string path);
    std::ostream& stream() { return out_; }
    // Flushes and closes the file; a RunError naming it when the text did not reach the disk.
    void close();

  private:
    std::string path_;
    std::ofstream out_;
};

// A result file written under a temporary name in the same folder. commit() puts it under its
// own name and records that name in the ledger; a file never committed is removed, so a failed
// run leaves no result that looks complete.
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
    std::string partialPath_;
    std::ofstream out_;
    bool committed_ = false;
};

// Deletes a work file or log; a file that is already gone is no error.
void removeWorkFile(const std::string& path);

} // namespace vorlan
