// The command line of vorlan_simulate: a plain struct built from the argument vector.
#pragma once

#include "simulation.h"

#include <string>
#include <vector>

namespace vorlan::simulate {

struct SimulateOptions {
    bool showUsage = false;
    std::string treePath;    // --tree: Newick, or any tree file when --design names the species
    std::string outPrefix;   // --out: PREFIX.tps, PREFIX.nwk and PREFIX_truth.csv
    std::string designPath;  // --design: a data file whose species, specimen counts and ages are taken
    int designLandmarks = 0; // after a .txt design file: its landmark and dimension counts
    int designDimensions = 0;
    std::vector<PlantedChange> changes; // --change BRANCH:ONSET:OFFSET, any number
    int specimens = 12;                 // --specimens N per species, without --design
    double youngest = 1.0;              // --ages LOW:HIGH, without --design
    double oldest = 100.0;
    bool landmarksGiven = false; // --landmarks or --dimensions given: they override the design's
    SimulationSettings settings;
};

// Throws RunError with the message for a missing or wrong value.
SimulateOptions parseSimulateOptions(const std::vector<std::string>& arguments);

void printSimulateUsage(std::ostream& out);

} // namespace vorlan::simulate
