#include "landmark_optimiser.h"

#include "local_tree.h"
#include "polisher.h"
#include "small_linear_algebra.h"
#include "smoothed_newton.h"
#include "table_index.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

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

template <int D>
struct DimensionWork {
    SmoothedNewton<D> newton;
    Polisher<D> polisher;
    std::vector<Vec<D>> x;
    Candidate<D> candidate, best;
};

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
