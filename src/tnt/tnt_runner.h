// Starting the outside program TNT as a child process on an argument vector, without a shell,
// and waiting for it: where to find it, how it ended.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vorlan {

// Where `tnt` is looked for: the program named by VORLAN_TNT when it is set, and only there;
// otherwise the folder of the running vorlan executable, then the folder where `make install`
// puts it (PREFIX/libexec/vorlan, away from the PATH so that it never shadows a real TNT), then
// the folders of a PATH-style list.
struct TntLocation {
    std::string programFolder;
    std::string searchPath;
    std::string namedProgram = {};    // VORLAN_TNT; empty when unset
    std::string installedFolder = {}; // empty for none
};

// The folder of /proc/self/exe, VORLAN_TNT, the installed folder and the PATH of the environment.
TntLocation locateTntFromEnvironment();

// The path of the first executable `tnt` in the order above; the named program only when it is
// an executable file.
std::optional<std::string> findTntExecutable(const TntLocation& location);

struct TntOutcome {
    bool started = false;
    int exitCode = 255; // the child's exit status; 128 + the signal when a signal ended it
    int signal = 0;     // the signal that ended the child, 0 when it exited
};

// Runs `tnt` with `arguments` in the current folder and waits for it to end. The child reads
// nothing from the terminal and writes its console chatter nowhere; its standard error is ours.
// When it cannot be started the two texts of the failure are printed on `errors`, and a note when
// VORLAN_TNT named something that is not a program.
TntOutcome runTnt(const TntLocation& location, const std::vector<std::string>& arguments,
                  std::ostream& errors);

} // namespace vorlan
