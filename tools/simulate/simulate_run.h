// One simulation from its options to its three files.
#pragma once

#include "simulate_options.h"

#include <ostream>

namespace vorlan::simulate {

// The species and their ages: the design file's, or the tree's species each sampled at
// options.specimens even ages. Throws RunError for a file that cannot be read.
std::vector<SampledSpecies> samplingDesign(const SimulateOptions& options, SimulationSettings& settings,
                                           std::ostream& notes);

// Reads the tree and the design, simulates and writes PREFIX.tps, PREFIX.nwk and PREFIX_truth.csv.
// Notes of the readers go to `notes`; errors are thrown as RunError.
void runSimulation(const SimulateOptions& options, std::ostream& notes);

} // namespace vorlan::simulate
