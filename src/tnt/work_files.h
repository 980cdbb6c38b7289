// The files of the exchange with TNT: the work files TNT reads, the logs it writes back, and
// the result files, which appear under their own names only once they are complete.
#pragma once

#include <fstream>
#include <string>

namespace vorlan {

// Opens a log that TNT was asked to write; a RunError naming it when it is not there.
std::ifstream openTntLog(const std::string& path);

// A file written for TNT under its final name ("chg_2tnt.tmp", "ages.tmp", ...): a RunError
// naming it when it cannot be created or written.
class WorkFile {
  public:
    explicit WorkFile(std::string path);
    std::ostream& stream() { return out_; }
    // Flushes and closes the file; a RunError naming it when the text did not reach the disk.
    void close();

  private:
    std::string path_;
    std::ofstream out_;
};

// A result file written under a temporary name in the same folder. commit() puts it under its
// own name; a file never committed is removed, so a failed run leaves no result that looks
// complete.
class ResultFile {
  public:
    explicit ResultFile(std::string path);
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    std::ostream& stream() { return out_; }
    // Closes the temporary file; a RunError naming the file when the text did not reach the disk.
    void close();
    // Closes if still open, then renames the temporary file into place.
    void commit();

  private:
    std::string path_;
    std::string partialPath_;
    std::ofstream out_;
    bool committed_ = false;
};

// Deletes a work file or log; a file that is already gone is no error.
void removeWorkFile(const std::string& path);

} // namespace vorlan
