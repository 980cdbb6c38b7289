// The smoothed problem of the landmark optimisation: Newton steps that minimise the tree length with
// every branch length |z| replaced by sqrt(|z|^2 + eps^2).
#pragma once

#include "local_tree.h"
#include "small_linear_algebra.h"

#include <cstddef>
#include <vector>

namespace tntlite {

// Minimises the smoothed length sum_i sqrt(|x_i - x_parent(i)|^2 + eps^2) over the free nodes by
// primal-dual Newton steps: each branch also carries a dual vector y (|y| <= 1) that the steps drive
// towards z / r. Linearising r y = z in both x and y, instead of the gradient z / r in x alone, keeps
// the full steps good while branches pass between long and nearly zero, which a plain Newton method
// on this function handles badly. The duals are kept from one call to the next unless asked.
template <int D>
class SmoothedNewton {
  public:
    void minimise(const LocalTree& tree, std::vector<Vec<D>>& x, double eps, double tolerance, int maxSteps,
                  bool freshDuals);

  private:
    void resize(int n);
    static std::size_t idx(int i) { return static_cast<std::size_t>(i); }
    void assemble(const LocalTree& tree, const std::vector<Vec<D>>& x, double eps);
    static void damp(Mat<D>& a);
    double solveStep(const LocalTree& tree);
    bool takeStep(const LocalTree& tree, std::vector<Vec<D>>& x, double eps, double slope);
    double lengthChange(const LocalTree& tree, double t, double eps2) const;
    void updateDuals(const LocalTree& tree, double t);
    Vec<D> branchStep(const LocalTree& tree, int i, double t) const;

    std::vector<Mat<D>> hessian_, stiffness_, inverse_;
    std::vector<Vec<D>> gradient_, load_, step_, dual_;
    std::vector<Vec<D>> branch_; // node minus parent at the last assembly (x does not move until the step)
    std::vector<double> length_; // smoothed length of each branch at the last assembly
    double lastStep_ = 1.0;
};

} // namespace tntlite
