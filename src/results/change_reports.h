// The console reports of the shape change along every branch: at the start of the ontogenies
// (newborns), split into a part along the trajectory and a part across it, and at their end
// (adults). Branches are taken parents first, each parent's children in order.
#pragma once

#include "data/tree.h"
#include "results/reconstruction.h"

#include <ostream>

namespace vorlan {

// The distance between a parent's and a child's shape at their first stages, split in two.
struct OnsetChange {
    double compH = 0.0;    // the part along the trajectory
    double horiz = 0.0;    // distance between the two nodes at one stage
    double compV = 0.0;    // the part across it
    double vert = 0.0;     // distance along one node's trajectory between the two first stages
    double distAsis = 0.0; // distance between the two first shapes
};

// Splits distAsis for a branch whose ends start at different stages. A split that comes out
// negative is printed as "\ncomp horiz negativo =%f" on `console` and counted wholly along.
OnsetChange splitOnsetChange(double horiz, double vert, double distAsis, std::ostream& console);

void printOnsetChangeReport(std::ostream& console, const AncestralReconstruction& reconstruction,
                            const Tree& tree, int dimensionCount);
void printOffsetChangeReport(std::ostream& console, const AncestralReconstruction& reconstruction,
                             const Tree& tree, int dimensionCount);

} // namespace vorlan
