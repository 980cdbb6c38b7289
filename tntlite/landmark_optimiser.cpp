#include "landmark_optimiser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

// How a landmark is solved. Terminals without data and the internal nodes that do not lie between two
// terminals with data are set aside (they sit on their nearest kept node at no cost). On the rest, each
// branch length |z| is smoothed to sqrt(|z|^2 + eps^2), a strictly convex function whose minimum Newton's
// method finds quickly: the Hessian has the tree's shape, so a leaves-to-root elimination solves every
// step exactly. eps is lowered stage by stage from a warm start. Once eps is small, the branches that
// have shrunk to nothing show which nodes coincide at the optimum; merging them leaves a problem with no
// zero-length branch, which Newton's method finishes to full precision ("polishing"). A dual solution
// (one vector of norm <= 1 per branch, balanced at every free node) then bounds the optimum from below
// and proves the result; if the bound is not yet close enough, eps goes on down.

namespace tntlite {
namespace {

template <int D>
using Vec = std::array<double, D>;
template <int D>
using Mat = std::array<double, D * D>;

template <int D>
Vec<D> minus(const Vec<D>& a, const Vec<D>& b) {
    Vec<D> r;
    for (int i = 0; i < D; ++i) {
        r[i] = a[i] - b[i];
    }
    return r;
}

template <int D>
double dot(const Vec<D>& a, const Vec<D>& b) {
    double s = 0.0;
    for (int i = 0; i < D; ++i) {
        s += a[i] * b[i];
    }
    return s;
}

template <int D>
void addTo(Vec<D>& a, const Vec<D>& b, double factor = 1.0) {
    for (int i = 0; i < D; ++i) {
        a[i] += factor * b[i];
    }
}

template <int D>
Vec<D> times(const Mat<D>& m, const Vec<D>& v) {
    Vec<D> r{};
    for (int i = 0; i < D; ++i) {
        for (int j = 0; j < D; ++j) {
            r[i] += m[i * D + j] * v[j];
        }
    }
    return r;
}

template <int D>
Mat<D> times(const Mat<D>& a, const Mat<D>& b) {
    Mat<D> r{};
    for (int i = 0; i < D; ++i) {
        for (int k = 0; k < D; ++k) {
            for (int j = 0; j < D; ++j) {
                r[i * D + j] += a[i * D + k] * b[k * D + j];
            }
        }
    }
    return r;
}

Mat<2> inverse(const Mat<2>& m) {
    const double f = 1.0 / (m[0] * m[3] - m[1] * m[2]);
    return {m[3] * f, -m[1] * f, -m[2] * f, m[0] * f};
}

Mat<3> inverse(const Mat<3>& m) {
    const double c00 = m[4] * m[8] - m[5] * m[7];
    const double c01 = m[5] * m[6] - m[3] * m[8];
    const double c02 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
    return {c00 / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
            c01 / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
            c02 / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
}

// A rooted tree in its own numbering: node 0 is the root and parent[i] < i for every other node, so a
// loop downwards visits children before parents. Fixed nodes keep their positions.
struct LocalTree {
    std::vector<int> parent;
    std::vector<char> fixed;
    int size() const { return static_cast<int>(parent.size()); }
    void clear() {
        parent.clear();
        fixed.clear();
    }
};

// Minimises the smoothed length sum_i sqrt(|x_i - x_parent(i)|^2 + eps^2) over the free nodes by
// primal-dual Newton steps: each branch also carries a dual vector y (|y| <= 1) that the steps drive
// towards z / r. Linearising r y = z in both x and y, instead of the gradient z / r in x alone, keeps
// the full steps good while branches pass between long and nearly zero, which a plain Newton method
// on this function handles badly. The duals are kept from one call to the next unless asked.
template <int D>
class SmoothedNewton {
  public:
    void minimise(const LocalTree& tree, std::vector<Vec<D>>& x, double eps, double tolerance, int maxSteps,
                  bool freshDuals) {
        resize(tree.size());
        lastStep_ = 1.0;
        if (freshDuals) {
            for (int i = 1; i < tree.size(); ++i) {
                const Vec<D> z = minus<D>(x[idx(i)], x[idx(tree.parent[idx(i)])]);
                const double r = std::sqrt(dot<D>(z, z) + eps * eps);
                dual_[idx(i)] = Vec<D>{};
                if (r > 0.0) {
                    addTo<D>(dual_[idx(i)], z, 1.0 / r);
                }
            }
        }
        double previousSlope = -1.0;
        for (int stepCount = 0; stepCount < maxSteps; ++stepCount) {
            assemble(tree, x, eps);
            const double slope = solveStep(tree);
            if (!(slope < 0.0)) {
                return;
            }
            if (!takeStep(tree, x, eps, slope) || -slope <= tolerance) {
                return;
            }
            // Near the rounding floor the decrement stops falling quadratically: nothing more to gain.
            if (-slope < 1e-20 && -slope > 0.1 * -previousSlope) {
                return;
            }
            previousSlope = slope;
        }
    }

  private:
    void resize(int n) {
        const auto size = static_cast<std::size_t>(n);
        if (hessian_.size() < size) {
            hessian_.resize(size);
            stiffness_.resize(size);
            inverse_.resize(size);
            gradient_.resize(size);
            load_.resize(size);
            step_.resize(size);
            dual_.resize(size);
            length_.resize(size);
        }
    }

    static std::size_t idx(int i) { return static_cast<std::size_t>(i); }

    // The gradient at x and each branch's block of the primal-dual Newton matrix,
    // (I - (y z' + z y') / 2r) / r, which is the Hessian of r when y = z / r.
    void assemble(const LocalTree& tree, const std::vector<Vec<D>>& x, double eps) {
        const int n = tree.size();
        for (int i = 0; i < n; ++i) {
            gradient_[idx(i)] = Vec<D>{};
        }
        for (int i = 1; i < n; ++i) {
            const int p = tree.parent[idx(i)];
            const Vec<D> z = minus<D>(x[idx(i)], x[idx(p)]);
            const double r = std::sqrt(dot<D>(z, z) + eps * eps);
            length_[idx(i)] = r;
            Mat<D>& h = hessian_[idx(i)];
            if (r == 0.0) {
                h = Mat<D>{};
                continue;
            }
            const double inverseR = 1.0 / r;
            addTo<D>(gradient_[idx(i)], z, inverseR);
            addTo<D>(gradient_[idx(p)], z, -inverseR);
            const Vec<D>& y = dual_[idx(i)];
            for (int a = 0; a < D; ++a) {
                for (int b = 0; b < D; ++b) {
                    const double cross = 0.5 * (y[idx(a)] * z[idx(b)] + z[idx(a)] * y[idx(b)]) * inverseR;
                    h[idx(a * D + b)] = ((a == b ? 1.0 : 0.0) - cross) * inverseR;
                }
            }
        }
    }

    static void damp(Mat<D>& a) {
        double trace = 0.0;
        for (int i = 0; i < D; ++i) {
            trace += a[static_cast<std::size_t>(i * D + i)];
        }
        const double shift = 1e-13 * trace / D + std::numeric_limits<double>::min();
        for (int i = 0; i < D; ++i) {
            a[static_cast<std::size_t>(i * D + i)] += shift;
        }
    }

    // The Newton step by leaves-to-root elimination. A free node i with parent p passes up the series
    // combination H_i (H_i + S_i)^-1 S_i of its branch stiffness H_i and its subtree's stiffness S_i,
    // written so that a very stiff branch next to a soft subtree loses no precision. Returns g.d.
    double solveStep(const LocalTree& tree) {
        const int n = tree.size();
        for (int i = 0; i < n; ++i) {
            stiffness_[idx(i)] = Mat<D>{};
            load_[idx(i)] = gradient_[idx(i)];
            for (auto& v : load_[idx(i)]) {
                v = -v;
            }
        }
        for (int i = n - 1; i >= 1; --i) {
            const int p = tree.parent[idx(i)];
            const bool parentFree = !tree.fixed[idx(p)];
            if (tree.fixed[idx(i)]) {
                if (parentFree) {
                    for (int k = 0; k < D * D; ++k) {
                        stiffness_[idx(p)][idx(k)] += hessian_[idx(i)][idx(k)];
                    }
                }
                continue;
            }
            Mat<D> a = stiffness_[idx(i)];
            for (int k = 0; k < D * D; ++k) {
                a[idx(k)] += hessian_[idx(i)][idx(k)];
            }
            damp(a);
            inverse_[idx(i)] = inverse(a);
            if (parentFree) {
                const Mat<D> m = times<D>(hessian_[idx(i)], inverse_[idx(i)]);
                const Mat<D> series = times<D>(m, stiffness_[idx(i)]);
                for (int r = 0; r < D; ++r) {
                    for (int c = 0; c < D; ++c) {
                        stiffness_[idx(p)][idx(r * D + c)] +=
                            0.5 * (series[idx(r * D + c)] + series[idx(c * D + r)]);
                    }
                }
                addTo<D>(load_[idx(p)], times<D>(m, load_[idx(i)]));
            }
        }
        if (tree.fixed[0]) {
            step_[0] = Vec<D>{};
        } else {
            Mat<D> a = stiffness_[0];
            damp(a);
            step_[0] = times<D>(inverse(a), load_[0]);
        }
        double slope = 0.0;
        for (int i = 1; i < n; ++i) {
            if (tree.fixed[idx(i)]) {
                step_[idx(i)] = Vec<D>{};
                continue;
            }
            Vec<D> rhs = load_[idx(i)];
            const int p = tree.parent[idx(i)];
            if (!tree.fixed[idx(p)]) {
                addTo<D>(rhs, times<D>(hessian_[idx(i)], step_[idx(p)]));
            }
            step_[idx(i)] = times<D>(inverse_[idx(i)], rhs);
        }
        for (int i = 0; i < n; ++i) {
            if (!tree.fixed[idx(i)]) {
                slope += dot<D>(gradient_[idx(i)], step_[idx(i)]);
            }
        }
        return slope;
    }

    // Backtracking line search along the Newton step (Armijo rule). The change of the length is summed
    // branch by branch as (r'^2 - r^2) / (r' + r), which keeps its precision when the change is far
    // below the rounding of the length itself.
    bool takeStep(const LocalTree& tree, std::vector<Vec<D>>& x, double eps, double slope) {
        const int n = tree.size();
        const double eps2 = eps * eps;
        // Start from four times the last step length taken: steps cut short tend to come in runs.
        double t = std::min(1.0, 4.0 * lastStep_);
        for (int attempt = 0; attempt < 40; ++attempt, t *= 0.5) {
            double change = 0.0;
            for (int i = 1; i < n; ++i) {
                const int p = tree.parent[idx(i)];
                const Vec<D> z = minus<D>(x[idx(i)], x[idx(p)]);
                Vec<D> dz{};
                if (!tree.fixed[idx(i)]) {
                    addTo<D>(dz, step_[idx(i)], t);
                }
                if (!tree.fixed[idx(p)]) {
                    addTo<D>(dz, step_[idx(p)], -t);
                }
                Vec<D> moved = z;
                addTo<D>(moved, dz);
                const double before = length_[idx(i)];
                const double after = std::sqrt(dot<D>(moved, moved) + eps2);
                if (before + after > 0.0) {
                    Vec<D> sum = z;
                    addTo<D>(sum, moved);
                    change += dot<D>(dz, sum) / (before + after);
                }
            }
            if (change <= 1e-4 * t * slope) {
                updateDuals(tree, x, t);
                lastStep_ = t;
                for (int i = 0; i < n; ++i) {
                    if (!tree.fixed[idx(i)]) {
                        addTo<D>(x[idx(i)], step_[idx(i)], t);
                    }
                }
                return true;
            }
        }
        return false;
    }

    // y + dy with dy from the linearised r y = z at the step taken, kept inside the unit ball.
    void updateDuals(const LocalTree& tree, const std::vector<Vec<D>>& x, double t) {
        for (int i = 1; i < tree.size(); ++i) {
            const double r = length_[idx(i)];
            if (r == 0.0) {
                continue;
            }
            const int p = tree.parent[idx(i)];
            const Vec<D> z = minus<D>(x[idx(i)], x[idx(p)]);
            Vec<D> dz{};
            if (!tree.fixed[idx(i)]) {
                addTo<D>(dz, step_[idx(i)], t);
            }
            if (!tree.fixed[idx(p)]) {
                addTo<D>(dz, step_[idx(p)], -t);
            }
            Vec<D>& y = dual_[idx(i)];
            const double along = dot<D>(z, dz) / r;
            for (int a = 0; a < D; ++a) {
                y[idx(a)] = (dz[idx(a)] - y[idx(a)] * along + z[idx(a)]) / r;
            }
            const double norm = std::sqrt(dot<D>(y, y));
            if (norm > 1.0) {
                for (auto& value : y) {
                    value /= norm;
                }
            }
        }
    }

    std::vector<Mat<D>> hessian_, stiffness_, inverse_;
    std::vector<Vec<D>> gradient_, load_, step_, dual_;
    std::vector<double> length_; // smoothed length of each branch at the last assembly
    double lastStep_ = 1.0;
};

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
                const std::vector<char>& merge, SmoothedNewton<D>& newton, Candidate<D>& out) {
        const int n = tree.size();
        buildChildren(tree);
        mergeBranches(tree, smoothed, merge);
        newton.minimise(merged_, mergedPositions_, eps * 1e-3, 1e-30, 60, true);

        out.positions.resize(idx(n));
        out.anchor.resize(idx(n));
        for (int i = 0; i < n; ++i) {
            const int c = cluster_[idx(i)];
            out.positions[idx(i)] = mergedPositions_[idx(c)];
            out.anchor[idx(i)] = clusterFixedMember_[idx(c)];
        }
        certify(tree, smoothed, eps, out);
    }

  private:
    static std::size_t idx(int i) { return static_cast<std::size_t>(i); }

    void buildChildren(const LocalTree& tree) {
        const int n = tree.size();
        childStart_.assign(idx(n + 1), 0);
        for (int i = 1; i < n; ++i) {
            ++childStart_[idx(tree.parent[idx(i)] + 1)];
        }
        for (int i = 0; i < n; ++i) {
            childStart_[idx(i + 1)] += childStart_[idx(i)];
        }
        childList_.assign(idx(n > 0 ? n - 1 : 0), 0);
        std::vector<int> fill(childStart_.begin(), childStart_.end() - 1);
        for (int i = 1; i < n; ++i) {
            childList_[idx(fill[idx(tree.parent[idx(i)])]++)] = i;
        }
    }

    void mergeBranches(const LocalTree& tree, const std::vector<Vec<D>>& x, const std::vector<char>& merge) {
        const int n = tree.size();
        collapsed_.assign(merge.begin(), merge.begin() + n);
        cluster_.assign(idx(n), 0);
        clusterTop_.clear();
        for (int i = 0; i < n; ++i) {
            if (i > 0 && collapsed_[idx(i)]) {
                cluster_[idx(i)] = cluster_[idx(tree.parent[idx(i)])];
            } else {
                cluster_[idx(i)] = static_cast<int>(clusterTop_.size());
                clusterTop_.push_back(i);
            }
        }
        const int clusters = static_cast<int>(clusterTop_.size());
        clusterFixedMember_.assign(idx(clusters), -1);
        for (int i = 0; i < n; ++i) {
            int& member = clusterFixedMember_[idx(cluster_[idx(i)])];
            if (tree.fixed[idx(i)] && member < 0) {
                member = i;
            }
        }
        merged_.clear();
        mergedPositions_.resize(idx(clusters));
        for (int c = 0; c < clusters; ++c) {
            const int top = clusterTop_[idx(c)];
            const int member = clusterFixedMember_[idx(c)];
            merged_.parent.push_back(c == 0 ? -1 : cluster_[idx(tree.parent[idx(top)])]);
            merged_.fixed.push_back(member >= 0);
            mergedPositions_[idx(c)] = x[idx(member >= 0 ? member : top)];
        }
    }

    // Flow on the branch from u towards its neighbour v (v is u's parent or one of its children).
    static Vec<D> flowTowards(const LocalTree& tree, const std::vector<Vec<D>>& flow, int u, int v) {
        if (v == tree.parent[idx(u)]) {
            return flow[idx(u)];
        }
        Vec<D> r = flow[idx(v)];
        for (auto& value : r) {
            value = -value;
        }
        return r;
    }

    static void setFlowTowards(const LocalTree& tree, std::vector<Vec<D>>& flow, int u, int v, Vec<D> value) {
        if (v == tree.parent[idx(u)]) {
            flow[idx(u)] = value;
            return;
        }
        for (auto& component : value) {
            component = -component;
        }
        flow[idx(v)] = value;
    }

    // The dual: unit vectors on branches of positive length; inside each group of merged nodes, the
    // values that balance every free member, solved from the group's fixed node (if any) inwards;
    // rounding left at free nodes is carried to a fixed node; finally every vector is scaled to norm
    // <= 1. Balanced flows F give sum_branches F.(x_child - x_parent) <= length for any placement.
    void certify(const LocalTree& tree, const std::vector<Vec<D>>& smoothed, double eps, Candidate<D>& out) {
        const int n = tree.size();
        const auto& x = out.positions;
        auto& flow = out.flow;
        flow.assign(idx(n), Vec<D>{});
        for (int i = 1; i < n; ++i) {
            if (!collapsed_[idx(i)]) {
                const Vec<D> z = minus<D>(x[idx(i)], x[idx(tree.parent[idx(i)])]);
                const double norm = std::sqrt(dot<D>(z, z));
                if (norm > 0.0) {
                    addTo<D>(flow[idx(i)], z, 1.0 / norm);
                }
            }
        }
        balanceClusters(tree, smoothed, eps, flow);
        carryResiduals(tree, flow);

        double largest = 1.0;
        for (int i = 1; i < n; ++i) {
            largest = std::max(largest, std::sqrt(dot<D>(flow[idx(i)], flow[idx(i)])));
        }
        out.length = 0.0;
        out.lowerBound = 0.0;
        for (int i = 1; i < n; ++i) {
            for (auto& value : flow[idx(i)]) {
                value /= largest;
            }
            const Vec<D> z = minus<D>(x[idx(i)], x[idx(tree.parent[idx(i)])]);
            out.length += std::sqrt(dot<D>(z, z));
            out.lowerBound += dot<D>(flow[idx(i)], z);
        }
    }

    void balanceClusters(const LocalTree& tree, const std::vector<Vec<D>>& smoothed, double eps,
                         std::vector<Vec<D>>& flow) {
        const int n = tree.size();
        clusterParent_.assign(idx(n), -1);
        for (int c = 0; c < static_cast<int>(clusterTop_.size()); ++c) {
            const int member = clusterFixedMember_[idx(c)];
            const int start = member >= 0 ? member : clusterTop_[idx(c)];
            queue_.clear();
            queue_.push_back(start);
            for (std::size_t next = 0; next < queue_.size(); ++next) {
                const int u = queue_[next];
                const int p = tree.parent[idx(u)];
                if (u != 0 && collapsed_[idx(u)] && p != clusterParent_[idx(u)]) {
                    clusterParent_[idx(p)] = u;
                    queue_.push_back(p);
                }
                for (int k = childStart_[idx(u)]; k < childStart_[idx(u + 1)]; ++k) {
                    const int child = childList_[idx(k)];
                    if (collapsed_[idx(child)] && child != clusterParent_[idx(u)]) {
                        clusterParent_[idx(child)] = u;
                        queue_.push_back(child);
                    }
                }
            }
            for (std::size_t k = queue_.size(); k-- > 1;) {
                const int u = queue_[k];
                const int w = clusterParent_[idx(u)];
                Vec<D> value{};
                if (tree.fixed[idx(u)]) {
                    // Several terminals at one point share what the group passes on; the smoothed
                    // solution shows how.
                    const Vec<D> z = minus<D>(smoothed[idx(u)], smoothed[idx(w)]);
                    addTo<D>(value, z, 1.0 / std::sqrt(dot<D>(z, z) + eps * eps));
                } else {
                    forEachNeighbour(tree, u, [&](int v) {
                        if (v != w) {
                            addTo<D>(value, flowTowards(tree, flow, u, v), -1.0);
                        }
                    });
                }
                setFlowTowards(tree, flow, u, w, value);
            }
        }
    }

    template <typename Visit>
    void forEachNeighbour(const LocalTree& tree, int u, Visit visit) const {
        if (u != 0) {
            visit(tree.parent[idx(u)]);
        }
        for (int k = childStart_[idx(u)]; k < childStart_[idx(u + 1)]; ++k) {
            visit(childList_[idx(k)]);
        }
    }

    // What rounding leaves unbalanced at free nodes is passed towards the root, and from the root down
    // to a fixed node, changing the flows by amounts of the order of the rounding.
    void carryResiduals(const LocalTree& tree, std::vector<Vec<D>>& flow) {
        const int n = tree.size();
        carried_.assign(idx(n), Vec<D>{});
        for (int i = n - 1; i >= 0; --i) {
            if (tree.fixed[idx(i)]) {
                continue;
            }
            Vec<D> residual = i > 0 ? flow[idx(i)] : Vec<D>{};
            Vec<D> fromChildren{};
            for (int k = childStart_[idx(i)]; k < childStart_[idx(i + 1)]; ++k) {
                const int child = childList_[idx(k)];
                addTo<D>(residual, flow[idx(child)], -1.0);
                addTo<D>(fromChildren, carried_[idx(child)]);
            }
            if (i > 0) {
                carried_[idx(i)] = minus<D>(fromChildren, residual);
            } else {
                carried_[0] = minus<D>(residual, fromChildren);
            }
        }
        for (int i = 1; i < n; ++i) {
            addTo<D>(flow[idx(i)], carried_[idx(i)]);
        }
        if (tree.fixed[0]) {
            return;
        }
        for (int u = 0; !tree.fixed[idx(u)] && childStart_[idx(u)] < childStart_[idx(u + 1)];) {
            u = childList_[idx(childStart_[idx(u)])];
            addTo<D>(flow[idx(u)], carried_[0]);
        }
    }

    std::vector<int> childStart_, childList_, cluster_, clusterTop_, clusterFixedMember_, clusterParent_,
        queue_;
    std::vector<char> collapsed_;
    std::vector<Vec<D>> mergedPositions_, carried_;
    LocalTree merged_;
};

template <int D>
struct DimensionWork {
    SmoothedNewton<D> newton;
    Polisher<D> polisher;
    std::vector<Vec<D>> x;
    Candidate<D> candidate, best;
};

} // namespace

struct LandmarkOptimiser::Workspace {
    const Tree& tree;
    int dimension;
    std::vector<int> order;     // top-down
    std::vector<int> dataCount; // terminals with data in each node's subtree
    std::vector<char> kept;     // terminals with data and the internal nodes between two of them
    std::vector<int> keptList;  // kept nodes, top-down
    // The problem solved: the kept nodes but the free ones with two neighbours, which lie on the
    // straight chain joining the nodes at its ends (any point of it is as good; they are spread evenly).
    std::vector<int> nodeOf;     // local number -> node
    std::vector<int> cameFrom;   // local number -> the node next to it on the way to its local parent
    std::vector<int> chainStart; // chain of local node b: chainNodes[chainStart[b], chainStart[b + 1])
    std::vector<int> chainNodes; // from b's local parent towards b
    std::vector<char> inChain;
    LocalTree local;
    DimensionWork<2> work2;
    DimensionWork<3> work3;

    Workspace(const Tree& t, int d) : tree(t), dimension(d), order(topDownOrder(t)) {}

    template <int D>
    void optimise(DimensionWork<D>& w, const double* coordinates, const char* known, LandmarkOptimum& result);
    int selectKeptNodes(const char* known);
    void buildLocalTree();
    template <typename Visit>
    void forEachKeptNeighbour(int v, Visit visit) const;
    void placeSetAsideNodes(int totalData, LandmarkOptimum& result) const;
    void placeChains(LandmarkOptimum& result) const;
    void computeLength(LandmarkOptimum& result) const;
    template <int D>
    void chooseMerges(const std::vector<Vec<D>>& x, double eps);
    std::vector<char> merge;
    std::vector<double> previousLength;
};

namespace {
std::size_t at(int i) {
    return static_cast<std::size_t>(i);
}
} // namespace

// Returns the number of terminals with data.
int LandmarkOptimiser::Workspace::selectKeptNodes(const char* known) {
    const int n = tree.nodeCount();
    dataCount.assign(at(n), 0);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int v = *it;
        if (tree.isTerminal(v)) {
            dataCount[at(v)] = known[v] ? 1 : 0;
        }
        if (tree.parent[at(v)] >= 0) {
            dataCount[at(tree.parent[at(v)])] += dataCount[at(v)];
        }
    }
    const int total = dataCount[at(tree.root())];
    kept.assign(at(n), 0);
    keptList.clear();
    for (const int v : order) {
        if (tree.isTerminal(v)) {
            kept[at(v)] = known[v] != 0;
        } else {
            int directions = total - dataCount[at(v)] > 0 ? 1 : 0;
            for (const int child : tree.children[at(v)]) {
                directions += dataCount[at(child)] > 0 ? 1 : 0;
            }
            kept[at(v)] = directions >= 2;
        }
        if (kept[at(v)]) {
            keptList.push_back(v);
        }
    }
    return total;
}

template <typename Visit>
void LandmarkOptimiser::Workspace::forEachKeptNeighbour(int v, Visit visit) const {
    const int p = tree.parent[at(v)];
    if (p >= 0 && kept[at(p)]) {
        visit(p);
    }
    for (const int child : tree.children[at(v)]) {
        if (kept[at(child)]) {
            visit(child);
        }
    }
}

// Numbers the nodes of the problem breadth first from a free node (a terminal when every free node
// lies on a chain), walking through the chains.
void LandmarkOptimiser::Workspace::buildLocalTree() {
    inChain.assign(at(tree.nodeCount()), 0);
    int root = -1;
    for (const int v : keptList) {
        int degree = 0;
        forEachKeptNeighbour(v, [&](int) { ++degree; });
        inChain[at(v)] = !tree.isTerminal(v) && degree == 2;
        if (root < 0 && !tree.isTerminal(v) && !inChain[at(v)]) {
            root = v;
        }
    }
    if (root < 0) {
        for (const int v : keptList) {
            if (tree.isTerminal(v)) {
                root = v;
                break;
            }
        }
    }
    nodeOf.assign(1, root);
    cameFrom.assign(1, -1);
    chainStart.assign(1, 0);
    chainNodes.clear();
    local.clear();
    local.parent.push_back(-1);
    local.fixed.push_back(tree.isTerminal(root));
    for (std::size_t next = 0; next < nodeOf.size(); ++next) {
        const int a = nodeOf[next];
        const int from = cameFrom[next];
        forEachKeptNeighbour(a, [&](int neighbour) {
            if (neighbour == from) {
                return;
            }
            int previous = a;
            int current = neighbour;
            while (inChain[at(current)]) {
                chainNodes.push_back(current);
                int onward = -1;
                forEachKeptNeighbour(current, [&](int w) {
                    if (w != previous) {
                        onward = w;
                    }
                });
                previous = current;
                current = onward;
            }
            chainStart.push_back(static_cast<int>(chainNodes.size()));
            nodeOf.push_back(current);
            cameFrom.push_back(previous);
            local.parent.push_back(static_cast<int>(next));
            local.fixed.push_back(tree.isTerminal(current));
        });
    }
    // Each entry so far is where a chain ends, which is where the next one begins.
    chainStart.insert(chainStart.begin(), 0);
}

// Nodes set aside sit on the nearest kept node: above the kept part, on its top node; elsewhere on
// their parent. With no data at all every node stays at the origin.
void LandmarkOptimiser::Workspace::placeSetAsideNodes(int totalData, LandmarkOptimum& result) const {
    if (totalData == 0) {
        return;
    }
    const auto d = at(dimension);
    const int top = keptList.front();
    for (const int v : order) {
        if (kept[at(v)]) {
            continue;
        }
        const int source = dataCount[at(v)] == totalData ? top : tree.parent[at(v)];
        for (std::size_t k = 0; k < d; ++k) {
            result.positions[at(v) * d + k] = result.positions[at(source) * d + k];
        }
    }
}

// Chain nodes evenly spaced between the ends of their chain, each chain branch carrying the flow of
// the branch it stands for.
void LandmarkOptimiser::Workspace::placeChains(LandmarkOptimum& result) const {
    const auto d = at(dimension);
    for (std::size_t b = 1; b < nodeOf.size(); ++b) {
        const int begin = chainStart[b];
        const int end = chainStart[b + 1];
        const int a = nodeOf[at(local.parent[b])];
        const int last = nodeOf[b];
        const double pieces = static_cast<double>(end - begin + 1);
        for (int j = begin; j < end; ++j) {
            const int v = chainNodes[at(j)];
            const double fraction = static_cast<double>(j - begin + 1) / pieces;
            for (std::size_t k = 0; k < d; ++k) {
                const double from = result.positions[at(a) * d + k];
                result.positions[at(v) * d + k] =
                    from + fraction * (result.positions[at(last) * d + k] - from);
            }
        }
        // The local flow runs from `last` towards `a`; copy it onto every branch of the chain.
        std::vector<double> flow(d);
        for (std::size_t k = 0; k < d; ++k) {
            flow[k] = result.branchFlow[at(last) * d + k];
        }
        int previous = last;
        for (int j = end; j >= begin; --j) {
            const int v = j > begin ? chainNodes[at(j - 1)] : a;
            const bool upwards = tree.parent[at(previous)] == v;
            const int child = upwards ? previous : v;
            for (std::size_t k = 0; k < d; ++k) {
                result.branchFlow[at(child) * d + k] = upwards ? flow[k] : -flow[k];
            }
            previous = v;
        }
    }
}

void LandmarkOptimiser::Workspace::computeLength(LandmarkOptimum& result) const {
    const auto d = at(dimension);
    result.length = 0.0;
    for (int v = 0; v < tree.nodeCount(); ++v) {
        const int p = tree.parent[at(v)];
        if (p < 0) {
            continue;
        }
        double squared = 0.0;
        for (std::size_t k = 0; k < d; ++k) {
            const double dz = result.positions[at(v) * d + k] - result.positions[at(p) * d + k];
            squared += dz * dz;
        }
        result.length += std::sqrt(squared);
    }
}

// A branch of length 0 at the optimum shrinks with eps (in proportion to it, or as eps^(2/3) when its
// dual sits on its bound of 1), while a branch of positive length settles: a branch is merged when it
// is very short or lost half its length since the previous stage, a tenth of eps earlier.
template <int D>
void LandmarkOptimiser::Workspace::chooseMerges(const std::vector<Vec<D>>& x, double eps) {
    const int m = local.size();
    merge.assign(at(m), 0);
    previousLength.resize(at(m), 0.0);
    for (int i = 1; i < m; ++i) {
        const Vec<D> z = minus<D>(x[at(i)], x[at(local.parent[at(i)])]);
        const double length = std::sqrt(dot<D>(z, z));
        merge[at(i)] = length <= 30.0 * eps || length < 0.5 * previousLength[at(i)];
        previousLength[at(i)] = length;
    }
}

template <int D>
void LandmarkOptimiser::Workspace::optimise(DimensionWork<D>& w, const double* coordinates, const char* known,
                                            LandmarkOptimum& result) {
    const int n = tree.nodeCount();
    result.positions.assign(at(n * D), 0.0);
    result.branchFlow.assign(at(n * D), 0.0);
    result.length = 0.0;
    result.lowerBound = 0.0;
    result.certified = true;
    const int totalData = selectKeptNodes(known);
    if (totalData == 0) {
        return;
    }

    // Shift to the first terminal with data and scale by a power of two: exact, and it makes the
    // smoothing steps independent of the units of the data.
    int first = -1;
    double spread = 0.0;
    for (const int v : keptList) {
        if (!tree.isTerminal(v)) {
            continue;
        }
        if (first < 0) {
            first = v;
        }
        for (int k = 0; k < D; ++k) {
            spread = std::max(spread,
                              std::fabs(coordinates[at(v) * D + at(k)] - coordinates[at(first) * D + at(k)]));
        }
    }
    const double* origin = coordinates + at(first) * D;
    if (spread == 0.0) {
        for (const int v : keptList) {
            for (int k = 0; k < D; ++k) {
                result.positions[at(v) * D + at(k)] = origin[k];
            }
        }
        placeSetAsideNodes(totalData, result);
        return;
    }
    int exponent = 0;
    std::frexp(spread, &exponent);
    const double scale = std::ldexp(1.0, exponent);
    buildLocalTree();
    const int m = local.size();

    // Start every free node at the mean of the data below it.
    auto& x = w.x;
    x.assign(at(m), Vec<D>{});
    std::vector<int> below(at(m), 0);
    for (int i = m - 1; i >= 0; --i) {
        const int v = nodeOf[at(i)];
        if (local.fixed[at(i)]) {
            for (int k = 0; k < D; ++k) {
                x[at(i)][at(k)] = (coordinates[at(v) * D + at(k)] - origin[k]) / scale;
            }
            below[at(i)] = 1;
        } else {
            for (auto& value : x[at(i)]) {
                value /= below[at(i)];
            }
        }
        if (i > 0) {
            const int p = local.parent[at(i)];
            if (!local.fixed[at(p)]) {
                addTo<D>(x[at(p)], x[at(i)], static_cast<double>(below[at(i)]));
                below[at(p)] += below[at(i)];
            }
        }
    }

    bool haveBest = false;
    double bestGap = std::numeric_limits<double>::infinity();
    const double startEps = 0.1;
    previousLength.assign(at(m), 0.0);
    for (double eps = startEps; eps > 1e-15; eps *= 0.1) {
        // Each stage only needs to come near its own optimum: the next one starts from there.
        w.newton.minimise(local, x, eps, 10.0 * eps, 100, eps == startEps);
        chooseMerges<D>(x, eps);
        if (eps > 1e-3) {
            continue;
        }
        w.polisher.polish(local, x, eps, merge, w.newton, w.candidate);
        const double gap = w.candidate.gap();
        if (!haveBest || gap < bestGap) {
            haveBest = true;
            bestGap = gap;
            std::swap(w.best, w.candidate);
        }
        // Aim well below the required gap: a node that should sit on a terminal with an angle of
        // exactly 120 degrees costs only the square of its distance from it.
        if (bestGap <= 1e-3 * kRequiredGap) {
            break;
        }
    }

    const Candidate<D>& best = w.best;
    for (int i = 0; i < m; ++i) {
        const int v = nodeOf[at(i)];
        const int anchor = best.anchor[at(i)];
        for (int k = 0; k < D; ++k) {
            result.positions[at(v) * D + at(k)] = anchor >= 0
                                                      ? coordinates[at(nodeOf[at(anchor)]) * D + at(k)]
                                                      : origin[k] + scale * best.positions[at(i)][at(k)];
            if (i > 0) {
                result.branchFlow[at(v) * D + at(k)] = best.flow[at(i)][at(k)];
            }
        }
    }
    placeChains(result);
    placeSetAsideNodes(totalData, result);
    computeLength(result);
    result.lowerBound = scale * best.lowerBound;
    result.certified = result.length - result.lowerBound <= kRequiredGap * result.length;
}

LandmarkOptimiser::LandmarkOptimiser(const Tree& tree, int dimension)
    : work_(std::make_unique<Workspace>(tree, dimension)) {}

LandmarkOptimiser::~LandmarkOptimiser() = default;

void LandmarkOptimiser::optimise(const double* coordinates, const char* known, LandmarkOptimum& result) {
    if (work_->dimension == 2) {
        work_->optimise<2>(work_->work2, coordinates, known, result);
    } else {
        work_->optimise<3>(work_->work3, coordinates, known, result);
    }
}

} // namespace tntlite
