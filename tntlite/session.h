// A run of tnt: the files named on its command line read in order, each command carried out on one
// shared state (matrix, tree, macro variables, the open log). Output goes only to the log files the
// commands open, and only while it is not silenced.
#pragma once

#include "macro.h"
#include "matrix.h"
#include "script_source.h"
#include "tree.h"

#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tntlite {

// Bounds on the work of one run, 0 for none (tnt runs with none). The fuzzing target sets them,
// since a command file may ask for any number of loop passes or array entries.
struct SessionLimits {
    long long loopPasses = 0;   // passes of every loop of the run together
    long long arrayEntries = 0; // entries of every array declared in the run together
};

struct Session {
    std::optional<Matrix> matrix;
    std::optional<Tree> tree;
    MacroState macro;
    bool continuousNext = false; // "nstates cont" given: the next xread holds continuous characters
    bool silent = false;
    bool showLandmarks = false;
    bool quit = false; // "quit", "zz" or "zzz": nothing more is read, not even the remaining files
    std::ofstream log;
    std::string logName;
    std::ostream* notes = nullptr; // where warnings go (standard error); none when null
    // When set, a log or drawing is created only under a name it accepts; otherwise the command
    // fails as for a file that cannot be created. The fuzzing target keeps every file in its own
    // folder with it; tnt itself creates whatever its scripts name.
    std::function<bool(const std::string&)> mayCreate;
    SessionLimits limits;
    long long loopPassesMade = 0;
    long long arrayEntriesDeclared = 0;
};

// Carries out the commands of one file. Throws ScriptError on anything it cannot do.
void runSource(Session& session, const SourceFile& source);

// Reads every file in turn, stopping after a quit. Returns the exit status; a problem is reported on
// `errors` as "tnt: FILE, line N: message".
int runFiles(const std::vector<std::string>& fileNames, std::ostream& errors);

} // namespace tntlite
