// The files of a simulation besides its TPS file: the tree in Newick and the truth, a table in the
// columns of the run's table of changes (PREFIX_branches.csv) holding the planted changes, so that
// the two tables can be read side by side.
#pragma once

#include "data/dataset.h"
#include "data/tree.h"
#include "timing/branch_changes.h"

#include <ostream>

namespace vorlan::simulate {

// The tree in Newick, species by their names with blanks written as underscores.
void writeNewickTree(std::ostream& out, const Tree& tree, const Dataset& data);

// One row per branch in the order of the table of changes, its ends named as a run names them
// (species, and internal nodes by TNT's numbers as "IntNod7"): parent, child, child_is_species,
// onset_change, offset_change (where the planted changes place the child on the axis of aligned
// stages, as a run places its own), kind, onset_term, offset_term. Comma-separated, as RFC 4180.
void writeTruthTable(std::ostream& csv, const Tree& tree, const Dataset& data, const BranchChanges& planted);

} // namespace vorlan::simulate
