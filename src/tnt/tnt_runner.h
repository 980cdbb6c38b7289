// Starting the outside program TNT as a child process on an argument vector, without a shell,
// and waiting for it: where to find it, how it ended.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vorlan {

// Where `tnt` is looked for: first in the folder of the running vorlan executable, then in the
// folders of a PATH-style list.
struct TntLocation {
    std::string programFolder;
    std::string searchPath;
};

// The folder of /proc/self/exe and the PATH of the environment.
TntLocation locateTntFromEnvironment();

// The path of the first executable `tnt` in the program folder or on the search path.
std::optional<std::string> findTntExecutable(const TntLocation& location);

struct TntOutcome {
    bool started = false;
    int exitCode = 255; // the child's exit status; 128 + the signal when a signal ended it
    int signal = 0;     // the signal that ended the child, 0 when it exited
};

// Runs `tnt` with `arguments` in the current folder and waits for it to end. The child reads
// nothing from the terminal and writes its console chatter nowhere; its standard error is ours.
// When it cannot be started the two texts of the failure are printed on `errors`.
TntOutcome runTnt(const TntLocation& location, const std::vector<std::string>& arguments,
                  std::ostream& errors);

} // namespace vorlan
