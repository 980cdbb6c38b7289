// Starting a program as a child process on an argument vector, never through a shell, and waiting
// for it; an interrupted run stops it and every process it started. Also where programs are found:
// the folder of the running program, executable files, the form of a PATH-style list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlan {

// How a child ended: its exit status, 128 + the signal when a signal ended it.
struct ChildEnd {
    int exitCode = 255;
    int signal = 0; // the signal that ended the child, 0 when it exited
};

// A child reads nothing from the terminal and writes its standard output nowhere; its standard
// error is ours. It starts with the default handling of every signal vorlan catches, in a process
// group (on Windows a job) of its own, so that stopping it stops whatever it started too.
class ChildProcess {
  public:
    // Starts `program` (a path, not looked up; a relative one is taken from the current folder)
    // with `arguments` in `folder`; started() says whether it runs.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& folder = ".");
    // Releases what watches the child; a child still running is stopped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return started_; }

    // The child's process id, which is also the number of its process group.
    int processId() const;

    // Waits without a time limit, but not past an interruption of the run: then the child and its
    // group are asked to stop, killed if they have not within a few seconds, and RunInterrupted
    // is thrown.
    ChildEnd wait();

  private:
    void stop();

    bool started_ = false;
    bool ended_ = false;
    std::intptr_t process_ = -1; // the process id, or on Windows the process's handle
    std::intptr_t watch_ = -1;   // what tells that it ended (a pidfd), or on Windows its job
};

// The command line that gives `arguments` back to a program that splits its command line as the
// Microsoft C runtime does (CommandLineToArgvW): each argument in double quotes when it is empty or
// holds a space, a tab, a line end or a quote, with quotes and the backslashes before them escaped.
// The first is a program's path, which takes no escapes.
std::string windowsCommandLine(const std::vector<std::string>& arguments);

// Whether `path` is a file this system would run as a program.
bool isExecutableFile(const std::string& path);

// The folder of the running program's executable, ending in a separator; empty when unknown.
std::string runningProgramFolder();

// The file name a program named `name` has ("tnt", or "tnt.exe" on Windows).
std::string executableName(const std::string& name);

// What separates the folders of a PATH-style list (':', or ';' on Windows).
char searchPathSeparator();

} // namespace vorlan
