// The finish of the landmark optimisation: the nodes that the smoothed solution shows to coincide are
// merged, the merged problem is solved to full precision, and a dual certificate bounds the optimum.
#pragma once

#include "local_tree.h"
#include "small_linear_algebra.h"
#include "smoothed_newton.h"

#include <cstddef>
#include <vector>

namespace tntlite {

// A polished placement with its certificate, in local (shifted and scaled) coordinates.
template <int D>
struct Candidate {
    std::vector<Vec<D>> positions;
    std::vector<Vec<D>> flow; // on the branch from each local node to its parent
    std::vector<int> anchor;  // per local node: the local fixed node it coincides with, or -1
    double length = 0.0;
    double lowerBound = 0.0;
    double gap() const { return length > 0.0 ? (length - lowerBound) / length : 0.0; }
};

// Merges the branches flagged in `merge`, minimises the merged problem, and builds the dual
// certificate for the result on the whole local tree.
template <int D>
class Polisher {
  public:
    void polish(const LocalTree& tree, const std::vector<Vec<D>>& smoothed, double eps,
                const std::vector<char>& merge, SmoothedNewton<D>& newton, Candidate<D>& out);

  private:
    static std::size_t idx(int i) { return static_cast<std::size_t>(i); }
    void buildChildren(const LocalTree& tree);
    void mergeBranches(const LocalTree& tree, const std::vector<Vec<D>>& x, const std::vector<char>& merge);
    static Vec<D> flowTowards(const LocalTree& tree, const std::vector<Vec<D>>& flow, int u, int v);
    static void setFlowTowards(const LocalTree& tree, std::vector<Vec<D>>& flow, int u, int v, Vec<D> value);
    void certify(const LocalTree& tree, const std::vector<Vec<D>>& smoothed, double eps, Candidate<D>& out);
    void balanceClusters(const LocalTree& tree, const std::vector<Vec<D>>& smoothed, double eps,
                         std::vector<Vec<D>>& flow);
    template <typename Visit>
    void forEachNeighbour(const LocalTree& tree, int u, Visit visit) const;
    void carryResiduals(const LocalTree& tree, std::vector<Vec<D>>& flow);

    std::vector<int> childStart_, childList_, cluster_, clusterTop_, clusterFixedMember_, clusterParent_,
        queue_;
    std::vector<char> collapsed_;
    std::vector<Vec<D>> mergedPositions_, carried_;
    LocalTree merged_;
};

} // namespace tntlite
