// The texts handed to TNT: the species tree in its `tread` notation, the landmark data matrix,
// the landmark script that asks for the node numbers and the reconstructed shapes, and the ages
// script that asks for the reconstructed ages. Every literal is what TNT is given, char for char.
#pragma once

#include "data/configuration.h"
#include "data/dataset.h"
#include "data/tree.h"

#include <ostream>
#include <string>

namespace vorlan {

// The fixed names of the files exchanged with TNT in the current folder; the scripts name the
// logs, so the readers must use the same names.
inline constexpr const char* kLandmarkScriptFile = "chg_2tnt.tmp";
inline constexpr const char* kNodeNumberLogFile = "trans.tmp";
inline constexpr const char* kLandmarkLogFile = "chg_2melko.tmp";
inline constexpr const char* kAgesScriptFile = "ages.tmp";
inline constexpr const char* kAgesLogFile = "cont.tmp";
inline constexpr const char* kDrawingScriptFile = "svg.tmp";
// Where TNT draws a tree when the drawing's own name cannot be written in a script: this stem, a
// unique part and ".svg".
inline constexpr const char* kDrawingWorkFile = "tree_drawing";

// Whether a file name can stand in a TNT command as it is: letters, digits and "_", "-", ".",
// "/". A blank or a ";" would end the name or the command early, and the file TNT writes would
// not be the one named.
bool tntCanCarryName(const std::string& name);

// The landmark data file: the output prefix followed by "_aln.tnt".
std::string landmarkDataFileName(const std::string& outputPrefix);

// "tread ", the root's group (left open: no closing text) and " ; \n"; every internal node but
// the root is tagged with its own number and "_nd", so the script can learn TNT's numbering.
void writeTntTree(std::ostream& out, const Tree& tree);

// The landmark data file: one landmark character per aligned stage. `speciesStages` holds
// S x K' configurations, species by species; a missing one is written as L question marks.
void writeTntLandmarkData(std::ostream& out, const Dataset& data, const ConfigurationTable& speciesStages,
                          int alignedStageCount);

// The landmark script: logs TNT's node numbers to "trans.tmp" and the optimised landmark
// configurations to "chg_2melko.tmp".
void writeTntLandmarkScript(std::ostream& out, const Tree& tree);

// The ages script: the species' mean ages at onset and offset as two continuous characters, and
// a loop that logs every node's reconstructed ages to "cont.tmp". Its arrays have an entry for
// every node of the tree (at least 100).
void writeTntAgesScript(std::ostream& out, const Dataset& data, const Tree& tree);

} // namespace vorlan
