// Two steps between the choice of changes and the tree optimisation: the chosen costs are made to
// obey the triangle inequality, and the child of the root whose ontogeny the root inherits is picked.
#pragma once

#include "data/tree.h"
#include "timing/timing_analysis.h"

namespace vorlan {

// True when some triple j < k < l has one chosen cost above the sum of the other two; the rows
// are shared among analysis.threadCount threads.
bool hasTriangleViolation(const TimingAnalysis& analysis);

// One pass over every triple j < k < l, each reading its three costs once; true when a cost fell.
bool repairPass(TimingAnalysis& analysis);

// Repeats repairPass while some triple violates the inequality: the costs of repeating it until
// a pass changes nothing.
void repairTriangles(TimingAnalysis& analysis);

// The number of nodes in the subtree of `node`, itself included.
int subtreeSize(const Tree& tree, int node);

// A terminal child of the root (the first child first), else the child with fewer nodes, the
// first child on a tie.
int chooseRootSide(const Tree& tree);

} // namespace vorlan
