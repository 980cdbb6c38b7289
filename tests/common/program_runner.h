// Test helpers that run a built program in a folder of its own and capture what it prints,
// and fresh temporary folders that clean up after themselves.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vorlan::testing {

struct ProgramResult {
    int exitStatus = -1;   // the program's exit status when it exited
    int signal = 0;        // the signal that ended it, 0 when it exited
    std::string output;    // standard output
    std::string errorText; // standard error
};

// A temporary folder, created empty and removed with everything in it on destruction.
class TemporaryDirectory {
  public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `content` to the file `name` in the folder and returns the file's path.
    std::filesystem::path write(const std::string& name, const std::string& content) const;
    // Names of the entries in the folder, sorted.
    std::vector<std::string> entries() const;

  private:
    std::filesystem::path path_;
};

// Starts `executable` with `arguments` (no shell) in `workingDirectory`, standard input empty,
// waits for it and returns its status and both outputs. The program gets `environment`
// ("NAME=value" entries) when it is given, this process's environment otherwise. Throws
// std::runtime_error when the program cannot be started.
ProgramResult runProgram(const std::string& executable, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingDirectory,
                         const std::vector<std::string>& environment = {});

// A program started by startProgram and not yet waited for: the test may signal it and read what
// it has written on standard error so far.
class RunningProgram {
  public:
    RunningProgram(const std::string& executable, const std::vector<std::string>& arguments,
                   const std::filesystem::path& workingDirectory, const std::vector<std::string>& environment,
                   bool closedOutput);
    // Waits for the program when the test did not.
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    void sendSignal(int signal) const;
    std::string errorTextSoFar() const;
    // Waits for the program to end; call it once.
    ProgramResult wait();

  private:
    TemporaryDirectory capture_;
    int pid_ = -1;
    bool waited_ = false;
};

// Starts a program as runProgram does, without waiting for it. With `closedOutput` its standard
// output is a pipe whose reading end is already closed, as in `program | head -0`.
std::unique_ptr<RunningProgram> startProgram(const std::string& executable,
                                             const std::vector<std::string>& arguments,
                                             const std::filesystem::path& workingDirectory,
                                             const std::vector<std::string>& environment = {},
                                             bool closedOutput = false);

// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Standard error without the warnings a run gives about what its results mean: every "\nWarning: "
// and the rest of its line taken out.
std::string withoutWarnings(const std::string& errorText);

} // namespace vorlan::testing
