// Exact optimisation of one landmark on a tree: the positions of the internal nodes that make the
// sum of the Euclidean lengths of all branches smallest, proven by a dual lower bound.
#pragma once

#include "tree.h"

#include <memory>
#include <vector>

namespace tntlite {

// A landmark counts as solved when (length - lowerBound) <= kRequiredGap * length.
inline constexpr double kRequiredGap = 1e-9;

struct LandmarkOptimum {
    std::vector<double> positions;  // nodeCount x dimension; known terminals keep their data exactly
    std::vector<double> branchFlow; // nodeCount x dimension: the certificate on each node's parent branch
    double length = 0.0;            // summed branch lengths at `positions`
    double lowerBound = 0.0;        // no placement of the free nodes is shorter than this
    bool certified = false;         // the gap reached kRequiredGap
};

// Solves landmark after landmark on one tree, reusing its work tables.
class LandmarkOptimiser {
  public:
    LandmarkOptimiser(const Tree& tree, int dimension);
    ~LandmarkOptimiser();
    LandmarkOptimiser(const LandmarkOptimiser&) = delete;
    LandmarkOptimiser& operator=(const LandmarkOptimiser&) = delete;

    // coordinates: taxonCount x dimension; known: one flag per terminal (terminals without data are free).
    void optimise(const double* coordinates, const char* known, LandmarkOptimum& result);

  private:
    struct Workspace;
    std::unique_ptr<Workspace> work_;
};

} // namespace tntlite
