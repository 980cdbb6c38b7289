/*
 * Starts programs with posix_spawn, sends their output to files in a private temporary folder, and
 * reads those files back once the program has ended. Files rather than pipes mean that a program
 * with much to print cannot block on a full pipe, and that its error text can be read while it
 * still runs. A started program must be waited for before its capture folder goes; wait() does so,
 * or else the destructor. Failures of the system calls for starting and waiting become exceptions
 * that carry the system's error text.
 */
#include "common/program_runner.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace vorlan::testing {

namespace {

// The error number is a parameter because the posix_spawn functions return theirs, while mkdtemp,
// pipe2 and waitpid set errno.
std::runtime_error systemError(const std::string& what, int error) {
    return std::runtime_error(what + ": " + std::strerror(error));
}

// posix_spawn file actions that free themselves.
class FileActions {
  public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

void check(int result, const std::string& what) {
    if (result != 0) {
        throw systemError(what, result);
    }
}

} // namespace

TemporaryDirectory::TemporaryDirectory() {
    // mkdtemp replaces the six X in place, so it needs a writable string, which afterwards holds
    // the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlan-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw systemError("cannot create a temporary folder", errno);
    }
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    // The overload taking an error code does not throw for a file system error, which would end
    // the test program if it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TemporaryDirectory::write(const std::string& name, const std::string& content) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out << content;
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
    return file;
}

std::vector<std::string> TemporaryDirectory::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

RunningProgram::RunningProgram(const std::string& executable, const std::vector<std::string>& arguments,
                               const std::filesystem::path& workingDirectory,
                               const std::vector<std::string>& environment, bool closedOutput) {
    // The outputs go to files in a folder of their own, so the working folder holds only
    // what the program itself writes.
    const std::string outputPath = (capture_.path() / "stdout").string();
    const std::string errorPath = (capture_.path() / "stderr").string();

    FileActions actions;
    int pipeEnds[2] = {-1, -1};
    check(posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0), "stdin");
    if (closedOutput) {
        // Close-on-exec removes both pipe ends from the started program, but the copy dup2 makes
        // as descriptor 1 stays open. Once this process closes its own ends too, no reader is
        // left, and a write there raises SIGPIPE or fails with EPIPE.
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
            throw systemError("cannot make a pipe", errno);
        }
        check(posix_spawn_file_actions_adddup2(actions.get(), pipeEnds[1], 1), "stdout");
    } else {
        check(posix_spawn_file_actions_addopen(actions.get(), 1, outputPath.c_str(),
                                               O_WRONLY | O_CREAT | O_TRUNC, 0600),
              "stdout");
    }
    check(posix_spawn_file_actions_addopen(actions.get(), 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                           0600),
          "stderr");
    // File actions run in the order they were added, so the capture files are opened before the
    // folder changes.
    check(posix_spawn_file_actions_addchdir_np(actions.get(), workingDirectory.c_str()), "working folder");

    // argv needs writable char pointers. They are taken after the vector is complete, since growth
    // could move the strings and leave the pointers dangling.
    std::vector<std::string> argumentCopies;
    argumentCopies.push_back(executable);
    argumentCopies.insert(argumentCopies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argumentCopies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> variableCopies(environment);
    std::vector<char*> envp;
    for (std::string& variable : variableCopies) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    pid_t child = 0;
    // posix_spawn does not search PATH, so the executable has to be given as a path. An empty
    // environment list means inherit, so a program cannot be started here with no variables at
    // all.
    const int started = posix_spawn(&child, executable.c_str(), actions.get(), nullptr, argv.data(),
                                    environment.empty() ? environ : envp.data());
    // Closed before the result is checked, so a failed start does not leave the descriptors open.
    if (closedOutput) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
    }
    check(started, "cannot start " + executable);
    pid_ = child;
}

// Reaps the program so that no zombie stays behind, and holds back the removal of capture_, which
// follows this body. No signal is sent: a program that does not end by itself blocks here, so the
// test has to stop it first.
RunningProgram::~RunningProgram() {
    if (!waited_) {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

// Call this before wait(): once the program is reaped, the system may give its process number to
// another one.
void RunningProgram::sendSignal(int signal) const {
    kill(pid_, signal);
}

std::string RunningProgram::errorTextSoFar() const {
    return readFile(capture_.path() / "stderr");
}

ProgramResult RunningProgram::wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
        // A signal handled by the test process can interrupt the wait; that is no failure, so the
        // call is repeated.
        if (errno != EINTR) {
            throw systemError("cannot wait for a program", errno);
        }
    }
    // Tells the destructor that the process is already reaped.
    waited_ = true;
    ProgramResult result;
    // The field that does not apply keeps its default: exit status 3 gives exitStatus 3 and signal
    // 0, while an end by SIGKILL gives exitStatus -1 and signal 9.
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    // With closedOutput this file was never created, and readFile then returns an empty text.
    result.output = readFile(capture_.path() / "stdout");
    result.errorText = readFile(capture_.path() / "stderr");
    return result;
}

std::unique_ptr<RunningProgram> startProgram(const std::string& executable,
                                             const std::vector<std::string>& arguments,
                                             const std::filesystem::path& workingDirectory,
                                             const std::vector<std::string>& environment, bool closedOutput) {
    return std::make_unique<RunningProgram>(executable, arguments, workingDirectory, environment,
                                            closedOutput);
}

ProgramResult runProgram(const std::string& executable, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingDirectory,
                         const std::vector<std::string>& environment) {
    RunningProgram program(executable, arguments, workingDirectory, environment, false);
    return program.wait();
}

std::string withoutWarnings(const std::string& errorText) {
    std::string rest;
    std::size_t from = 0;
    for (std::size_t at = errorText.find("\nWarning: "); at != std::string::npos;
         at = errorText.find("\nWarning: ", from)) {
        rest += errorText.substr(from, at - from);
        const std::size_t end = errorText.find('\n', at + 1);
        // The newline that ends a warning is kept, as it may also begin the next match:
        // "a\nWarning: x\nb" becomes "a\nb", and two warnings in a row are both removed. A warning
        // at the very start, with no newline before it, stays.
        from = end == std::string::npos ? errorText.size() : end;
    }
    return rest + errorText.substr(from);
}

} // namespace vorlan::testing
