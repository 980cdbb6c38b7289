// Reading back what TNT logged: its numbering of the internal nodes ("trans.tmp"), the landmark
// configurations it reconstructed for them at every aligned stage ("chg_2melko.tmp") and the
// ages it reconstructed for every node ("cont.tmp"). A log that ends early, holds a line that
// does not scan or a number that is not finite (nan, inf, 1e999) is a RunError naming `source`
// and the line; so is a line that carries another node's number than the one due at its place.
#pragma once

#include "data/configuration.h"
#include "data/dataset.h"
#include "data/tree.h"
#include "results/reconstruction.h"

#include <fstream>
#include <istream>
#include <ostream>
#include <string>

namespace vorlan {

// Opens the log at `path` that TNT was asked to write under `name`; a RunError naming it when it
// is not there.
std::ifstream openTntLog(const std::string& path, const std::string& name);

// Fills tntToNode and nodeToTnt: the identity on the terminals, then one line per internal node,
// the root's first ("root root"), then "tag tnt-number" where the tag starts with our number.
void readTntNodeNumbers(std::istream& in, const std::string& source, const Tree& tree,
                        AncestralReconstruction& reconstruction);

// Marks the stages every node covers (from trunc(onset) while below its offset) and sizes the
// node stage table for `alignedStageCount` stages.
void markCoveredStages(AncestralReconstruction& reconstruction, int nodeCount, int alignedStageCount);

// Copies the species' stage configurations into the node stage table at their terminals.
void copyTerminalStages(AncestralReconstruction& reconstruction, const ConfigurationTable& speciesStages,
                        int speciesCount, int alignedStageCount);

// Marks the covered stages, seeds the terminals with the species' stage means, then reads one
// block per aligned stage: a "TOTAL" line, then one line per TNT internal node from S up, each
// parsed only when that node covers the stage. A node line with fewer landmarks than the data
// is reported on `console` and makes the result false; the caller decides what follows.
bool readTntLandmarkLog(std::istream& in, const std::string& source, const Dataset& data, const Tree& tree,
                        const ConfigurationTable& speciesStages, int alignedStageCount,
                        AncestralReconstruction& reconstruction, std::ostream& console);

// Fills nodeOnsetAge and nodeOffsetAge: one line per TNT node number from 0, "number onset offset".
void readTntAges(std::istream& in, const std::string& source, const Tree& tree,
                 AncestralReconstruction& reconstruction);

} // namespace vorlan
