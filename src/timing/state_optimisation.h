// The species' ontogenies as the states of one character on the tree, with the chosen costs as its
// step matrix: least subtree costs upward, optimal states and kinds of change downward, and one
// reconstruction picked from them.
#pragma once

#include "data/tree.h"
#include "timing/timing_analysis.h"

namespace vorlan {

// Rounds a (non-negative) cost to five decimals, so that costs equal to that precision tie.
double round5(double cost);

// The upward pass: fills stateCost and returns the least total cost of the tree.
double optimiseStates(TimingAnalysis& analysis, const Tree& tree);

// The downward pass: marks the states of every optimal reconstruction and counts, per node, the
// kinds of change on the branch above it over all optimal (upper, lower) state combinations.
void markOptimalStates(TimingAnalysis& analysis, const Tree& tree);

// Fills nodeState: the root follows rootSideNode, every other internal node takes its cheapest
// optimal state under its parent's state, the lowest on a tie.
void pickReconstruction(TimingAnalysis& analysis, const Tree& tree);

} // namespace vorlan
