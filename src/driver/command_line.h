// The command line: turns the argument vector into the settings of a run, and the usage text.
#pragma once

#include "data/settings.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vorlan {

// Either the settings of a run or a request for the usage text (no argument, -h or --help).
// With --check the settings are those of the run whose inputs are to be checked.
struct CommandLine {
    bool showUsage = false;
    bool checkOnly = false;
    RunSettings settings;
    std::vector<std::string> warnings; // for standard error: options not known and ignored, values cut
};

// Tells whether the data file named by -i can be opened for reading.
using FileOpens = std::function<bool(const std::string& path)>;

// Reads the arguments (without the program name) in order; the first problem found throws
// RunError with its message (the wrong-argument message on standard error).
CommandLine parseCommandLine(const std::vector<std::string>& arguments, const FileOpens& inputFileOpens);

void printUsage(std::ostream& out);

} // namespace vorlan
