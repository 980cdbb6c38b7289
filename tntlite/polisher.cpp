/*
 * Turns a smoothed placement of a tree's nodes into an exact one and bounds how far its length can
 * be from the optimum. The steps run in a fixed order: child lists, groups of nodes joined by
 * flagged branches, Newton on the smaller merged tree, positions spread back to the group members,
 * and last the balanced flows that give the lower bound. Results pass from step to step through
 * the member tables, so a step run too early would read those of the previous tree. Node 0 is the
 * root, and a parent must have a lower number than its children.
 */
#include "polisher.h"

#include <algorithm>
#include <cmath>

namespace tntlite {

template <int D>
void Polisher<D>::polish(const LocalTree& tree, const std::vector<Vec<D>>& smoothed, double eps,
                         const std::vector<char>& merge, SmoothedNewton<D>& newton, Candidate<D>& out) {
    const int n = tree.size();
    buildChildren(tree);
    mergeBranches(tree, smoothed, merge);
    // Newton starts from the merged positions, and its result is read back from the same table
    // below.
    newton.minimise(merged_, mergedPositions_, eps * 1e-3, 1e-30, 60, true);

    out.positions.resize(idx(n));
    out.anchor.resize(idx(n));
    // Members of a group get the very same coordinates, so the difference along a merged branch is
    // exactly zero and adds nothing to the length or to the bound.
    for (int i = 0; i < n; ++i) {
        const int c = cluster_[idx(i)];
        out.positions[idx(i)] = mergedPositions_[idx(c)];
        out.anchor[idx(i)] = clusterFixedMember_[idx(c)];
    }
    certify(tree, smoothed, eps, out);
}

// A counting sort by parent: the children of u end up in childList_ from childStart_[u] up to, not
// including, childStart_[u + 1]. With the parents -1, 0, 0, 1 the starts are 0, 2, 3, 3, 3 and the
// list is 1, 2, 3.
template <int D>
void Polisher<D>::buildChildren(const LocalTree& tree) {
    const int n = tree.size();
    childStart_.assign(idx(n + 1), 0);
    for (int i = 1; i < n; ++i) {
        ++childStart_[idx(tree.parent[idx(i)] + 1)];
    }
    for (int i = 0; i < n; ++i) {
        childStart_[idx(i + 1)] += childStart_[idx(i)];
    }
    childList_.assign(idx(n > 0 ? n - 1 : 0), 0);
    // The write positions advance in a copy, because childStart_ must keep the starts for the
    // later steps.
    std::vector<int> fill(childStart_.begin(), childStart_.end() - 1);
    for (int i = 1; i < n; ++i) {
        childList_[idx(fill[idx(tree.parent[idx(i)])]++)] = i;
    }
}

// Numbers the groups in one pass from the root down. With the parents -1, 0, 1, 1 and the branches
// of nodes 1 and 3 flagged, nodes 0, 1 and 3 form group 0 and node 2 is group 1, whose merged
// parent is 0.
template <int D>
void Polisher<D>::mergeBranches(const LocalTree& tree, const std::vector<Vec<D>>& x,
                                const std::vector<char>& merge) {
    const int n = tree.size();
    collapsed_.assign(merge.begin(), merge.begin() + n);
    cluster_.assign(idx(n), 0);
    clusterTop_.clear();
    for (int i = 0; i < n; ++i) {
        // The flag of node 0 is ignored, since the root has no branch to merge. The parent's group
        // is already known because parents come first.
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
        // The fixed member with the lowest number stands for its group.
        if (tree.fixed[idx(i)] && member < 0) {
            member = i;
        }
    }
    merged_.clear();
    mergedPositions_.resize(idx(clusters));
    for (int c = 0; c < clusters; ++c) {
        const int top = clusterTop_[idx(c)];
        const int member = clusterFixedMember_[idx(c)];
        // The group of the top's parent was numbered earlier, so the merged tree also lists
        // parents before children.
        merged_.parent.push_back(c == 0 ? -1 : cluster_[idx(tree.parent[idx(top)])]);
        merged_.fixed.push_back(member >= 0);
        mergedPositions_[idx(c)] = x[idx(member >= 0 ? member : top)];
    }
}

// Flow on the branch from u towards its neighbour v (v is u's parent or one of its children).
template <int D>
Vec<D> Polisher<D>::flowTowards(const LocalTree& tree, const std::vector<Vec<D>>& flow, int u, int v) {
    if (v == tree.parent[idx(u)]) {
        return flow[idx(u)];
    }
    // A branch's flow is stored once, at its child end and directed to the parent, so seen from
    // the parent its sign is reversed.
    Vec<D> r = flow[idx(v)];
    for (auto& value : r) {
        value = -value;
    }
    return r;
}

template <int D>
void Polisher<D>::setFlowTowards(const LocalTree& tree, std::vector<Vec<D>>& flow, int u, int v,
                                 Vec<D> value) {
    if (v == tree.parent[idx(u)]) {
        flow[idx(u)] = value;
        return;
    }
    // The value is the function's own copy, so reversing it here leaves the caller's vector as it
    // was.
    for (auto& component : value) {
        component = -component;
    }
    flow[idx(v)] = value;
}

// The dual: unit vectors on branches of positive length; inside each group of merged nodes, the
// values that balance every free member, solved from the group's fixed node (if any) inwards;
// rounding left at free nodes is carried to a fixed node; finally every vector is scaled to norm
// <= 1. Balanced flows F give sum_branches F.(x_child - x_parent) <= length for any placement.
template <int D>
void Polisher<D>::certify(const LocalTree& tree, const std::vector<Vec<D>>& smoothed, double eps,
                          Candidate<D>& out) {
    const int n = tree.size();
    const auto& x = out.positions;
    auto& flow = out.flow;
    flow.assign(idx(n), Vec<D>{});
    for (int i = 1; i < n; ++i) {
        // Merged branches stay at zero here and are filled in by balanceClusters, which needs
        // these unit vectors as its known flows.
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

    // Starting at 1 means that flows are shrunk but not enlarged. One common divisor keeps the
    // balance at the free nodes.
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
        // A branch whose flow is its own unit vector adds its full length to the bound: for z =
        // (3, 4) the flow is (0.6, 0.8) and the product 1.8 + 3.2 = 5.
        out.lowerBound += dot<D>(flow[idx(i)], z);
    }
}

// Walks each group breadth first over its merged branches from the start node, then settles those
// branches in reverse, so that a free node has one unknown flow left, the one towards the start.
template <int D>
void Polisher<D>::balanceClusters(const LocalTree& tree, const std::vector<Vec<D>>& smoothed, double eps,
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
        // Stops before entry 0: the start node has no branch further inwards. A queue of three is
        // handled as entries 2, 1.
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
                // The flows leaving a free node must sum to zero, so the one towards w is minus
                // the sum of the others.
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

template <int D>
template <typename Visit>
void Polisher<D>::forEachNeighbour(const LocalTree& tree, int u, Visit visit) const {
    if (u != 0) {
        visit(tree.parent[idx(u)]);
    }
    for (int k = childStart_[idx(u)]; k < childStart_[idx(u + 1)]; ++k) {
        visit(childList_[idx(k)]);
    }
}

// What rounding leaves unbalanced at free nodes is passed towards the root, and from the root down
// to a fixed node, changing the flows by amounts of the order of the rounding.
template <int D>
void Polisher<D>::carryResiduals(const LocalTree& tree, std::vector<Vec<D>>& flow) {
    const int n = tree.size();
    carried_.assign(idx(n), Vec<D>{});
    // Going from high to low numbers, a node's children have their corrections before it is
    // reached. Fixed nodes keep a correction of zero, as they need no balance.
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
            // Chosen so that the corrected flows cancel: with 0.5 towards the parent and 0.3 and
            // 0.1 coming from uncorrected children, the residual is 0.1, the correction -0.1 and
            // the new flow 0.4.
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
    // A free root's remainder goes down through first children. Every free node passed takes it in
    // and hands it on, so its balance stays, until a fixed node or a leaf ends the walk.
    for (int u = 0; !tree.fixed[idx(u)] && childStart_[idx(u)] < childStart_[idx(u + 1)];) {
        u = childList_[idx(childStart_[idx(u)])];
        addTo<D>(flow[idx(u)], carried_[0]);
    }
}

// The member bodies are in this source file, so other sources can link only against the dimensions
// instantiated here.
template class Polisher<2>;
template class Polisher<3>;

} // namespace tntlite
