// The change in developmental timing on every branch, read from the comparison of the states of
// its two nodes, with changes shared by sister branches moved up to the branch above them.
#pragma once

#include "data/tree.h"
#include "timing/branch_changes.h"
#include "timing/timing_analysis.h"

namespace vorlan {

// Fills the onset and offset change of every branch into `changes` (sized to the tree) from the
// picked reconstruction, then pushes shared changes up. The root's entry holds only what the push
// moves into it.
void codeBranchChanges(const TimingAnalysis& analysis, const Tree& tree, BranchChanges& changes);

// For every internal node, children first: when both child branches change the same end in the
// same direction, the smaller change moves to the node's own branch.
void pushSharedChanges(const Tree& tree, BranchChanges& changes);

} // namespace vorlan
