// The main sequence of a run, from the command line to the last output file.
#pragma once

namespace vorlan {

// Runs one analysis and returns the exit status: 0 after a complete run or the usage text,
// 1 after an error that ends the run.
int runFromCommandLine(int argc, char** argv);

} // namespace vorlan
