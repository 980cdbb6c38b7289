// The analysis run's exchange with TNT: place the ontogenies, hand the species' aligned stage
// means to TNT, read back the ancestral shapes and ages, and write the trajectory results.
#pragma once

#include "core/output_files.h"
#include "data/dataset.h"
#include "data/settings.h"
#include "data/tree.h"
#include "results/reconstruction.h"
#include "timing/branch_changes.h"
#include "tnt/tnt_runner.h"

#include <ostream>

namespace vorlan {

// Writes the landmark data file (kept as a result), runs TNT on it and the landmark script, reads
// the node numbers and the reconstructed shapes, draws the trajectories, runs TNT on the ages
// script, and writes the trajectory TPS file and the info table; with -d, then the disparity table
// and the change reports on the console (a table that cannot be created is reported there, and
// leaves disparityTableWritten false). When the landmark log holds a truncated block,
// "\nLa cagamos Tordix" is printed and the placement alone is returned, with no result file of the
// later steps and trajectoriesWritten false. A TNT that cannot be started, fails or is killed, and
// logs that are missing or do not scan, end the run with a RunError. `errors` receives the texts
// of a TNT that cannot be started; every file written, or asked of TNT, is recorded in `files`.
AncestralReconstruction reconstructTrajectories(Dataset& data, const Tree& tree, const RunSettings& settings,
                                                const BranchChanges& branchChange, const TntLocation& tnt,
                                                RunFiles& files, std::ostream& console, std::ostream& errors);

} // namespace vorlan
