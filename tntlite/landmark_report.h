// The report of the landmark optimisation ("lm"): per landmark character a line with its length and
// the word TOTAL, then (when the positions are shown) one line per internal node from the root up,
// "node x,y x,y ..." in the node numbering of the tree; last, the length of the whole tree.
#pragma once

#include "matrix.h"
#include "tree.h"

#include <ostream>

namespace tntlite {

struct LandmarkReportProblem {
    int character = 0;
    int landmark = 0;
    double gap = 0.0;
};

// Writes the report; returns the landmarks whose optimum could not be proven within the required gap
// (none in practice), for the caller to mention.
std::vector<LandmarkReportProblem> writeLandmarkReport(std::ostream& out, const Tree& tree,
                                                       const Matrix& matrix, bool showPositions);

} // namespace tntlite
