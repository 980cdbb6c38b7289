// Starting the outside program TNT as a child process on an argument vector, without a shell,
// and waiting for it: where to find it, how it ended.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vorlan {

// Where `tnt` is looked for: the program named by VORLAN_TNT when it is set, and only there (a
// bare name is looked for on the PATH alone, never in the working folder); otherwise the folder
// of the running vorlan executable, then the folder where `make install` puts it
// (PREFIX/libexec/vorlan, away from the PATH so that it never shadows a real TNT), then the
// folders of a PATH-style list. Folders of the list that are not absolute are passed over: they
// would be read from the user's data folder.
struct TntLocation {
    std::string programFolder;
    std::string searchPath;
    std::string namedProgram = {};    // VORLAN_TNT; empty when unset
    std::string installedFolder = {}; // empty for none
};

// The folder of the running program, VORLAN_TNT, the installed folder and the PATH of the environment.
TntLocation locateTntFromEnvironment();

// The path of the first executable `tnt` in the order above; the named program only when it is
// an executable file.
std::optional<std::string> findTntExecutable(const TntLocation& location);

struct TntOutcome {
    bool started = false;
    int exitCode = 255; // the child's exit status; 128 + the signal when a signal ended it
    int signal = 0;     // the signal that ended the child, 0 when it exited
};

// Where TNT works, and who is told of its process group once it runs (before it can write
// anything that matters). A failure of `started` stops the child and passes on.
struct TntWork {
    std::string folder = ".";
    std::function<void(int processGroup)> started = {};
};

// Runs `tnt` with `arguments` in the folder of `work` and waits for it to end. The child reads
// nothing from the terminal and writes its console chatter nowhere; its standard error is ours.
// When it cannot be started the two texts of the failure are printed on `errors`, and a note when
// VORLAN_TNT named something that is not a program.
TntOutcome runTnt(const TntLocation& location, const std::vector<std::string>& arguments,
                  std::ostream& errors, const TntWork& work = {});

} // namespace vorlan
