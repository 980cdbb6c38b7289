// The files a run would write, known from its settings before it writes anything, so that a run
// whose output would land on its own data or tree file is refused before it starts. A result file
// added to the run joins this list; the run's files refuse such a name again when it is taken.
#pragma once

#include "data/settings.h"

#include <string>
#include <vector>

namespace vorlan {

// Every result, export, work and lock file the run with these settings may write, under the
// output prefix it will use.
std::vector<std::string> plannedRunFiles(const RunSettings& settings);

// The input files of the run: the data (with --specimens the table, its files and the curves
// table) and the tree. None of them is ever written.
std::vector<std::string> runInputFiles(const RunSettings& settings);

// A RunError naming both files when one of the planned files is the -i data or the -t tree
// (the same file by device and inode, however its path is spelled).
void refuseInputsAsOutputs(const RunSettings& settings);

} // namespace vorlan
