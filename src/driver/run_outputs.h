// The files a run would write, known from its settings before it writes anything, so that a run
// whose output would land on its own data or tree file is refused before it starts. A result file
// added to the run joins this list; the run's files refuse such a name again when it is taken.
#pragma once

#include "data/settings.h"

#include <string>
#include <vector>

namespace vorlan {

// The output prefix the run with these settings uses: -u's, else the data file's path up to its
// first ".".
std::string runOutputPrefix(const RunSettings& settings);

// Every result, export and lock file the run with these settings may write, under the output
// prefix it will use. (TNT's work files are written in a private folder of the run.)
std::vector<std::string> plannedRunFiles(const RunSettings& settings);

// Whether a run with the output prefix `outputPrefix`, whatever its other settings, could write a
// result at `path`: what recovery after a killed run may touch.
bool isRunResultName(const std::string& outputPrefix, const std::string& path);

// The folders a run locks, in the order it locks them: the working folder and the folder of its
// results when that is another (the same folder by device and inode, however it is spelled).
// Folders are taken in the order of their device and inode, so that two runs that lock the same
// two folders never wait for each other.
std::vector<std::string> runFolders(const RunSettings& settings);

// The input files of the run: the data (with --specimens the table, its files and the curves
// table), the tree and the --links file. None of them is ever written.
std::vector<std::string> runInputFiles(const RunSettings& settings);

// A RunError naming both files when one of the planned files is one of the run's inputs (the
// same file by device and inode, however its path is spelled).
void refuseInputsAsOutputs(const RunSettings& settings);

} // namespace vorlan
