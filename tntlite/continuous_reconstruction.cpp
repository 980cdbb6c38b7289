/*
 * Reconstructs one continuous character in two passes over the tree. The pass from the leaves to
 * the root gives every node an interval, built from those of its children; the pass back down
 * picks one value per node, using the value already chosen for its parent. Both follow the same
 * top-down order, the first in reverse.
 */
#include "continuous_reconstruction.h"

#include "table_index.h"

#include <algorithm>

namespace tntlite {
namespace {

// known is false when no terminal below the node has data; low and high then mean nothing.
struct Interval {
    bool known = false;
    double low = 0.0;
    double high = 0.0;
};

// The first-pass set of a node: with k children holding data, the interval between the k-th and the
// (k+1)-th of their 2k sorted ends (for two children, their overlap or the gap between them).
Interval firstPass(const std::vector<Interval>& children) {
    std::vector<double> ends;
    for (const Interval& child : children) {
        if (child.known) {
            ends.push_back(child.low);
            ends.push_back(child.high);
        }
    }
    Interval result;
    if (ends.empty()) {
        return result;
    }
    std::sort(ends.begin(), ends.end());
    // Each known child adds two ends, so k is their number. Children [1, 3] and [5, 8] give the
    // gap [3, 5]; [1, 6] and [4, 9] give the overlap [4, 6]; a single child passes on its own
    // interval.
    const std::size_t k = ends.size() / 2;
    result.known = true;
    result.low = ends[k - 1];
    result.high = ends[k];
    return result;
}

} // namespace

std::vector<double> reconstructContinuous(const Tree& tree, const std::vector<double>& values,
                                          const std::vector<char>& known) {
    const std::vector<int> order = topDownOrder(tree);
    std::vector<Interval> interval(at(tree.nodeCount()));
    std::vector<Interval> children;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int v = *it;
        if (tree.isTerminal(v)) {
            // Both ends are the observed value, so the clamp below returns it unchanged.
            interval[at(v)] = {known[at(v)] != 0, values[at(v)], values[at(v)]};
            continue;
        }
        children.clear();
        for (const int child : tree.children[at(v)]) {
            children.push_back(interval[at(child)]);
        }
        interval[at(v)] = firstPass(children);
    }
    std::vector<double> result(at(tree.nodeCount()), 0.0);
    for (const int v : order) {
        const Interval& own = interval[at(v)];
        const int parent = tree.parent[at(v)];
        if (parent < 0) {
            // Without data anywhere the root takes 0, which every other node then inherits.
            result[at(v)] = own.known ? (own.low + own.high) / 2.0 : 0.0;
        } else if (!own.known) {
            result[at(v)] = result[at(parent)];
        } else {
            result[at(v)] = std::clamp(result[at(parent)], own.low, own.high);
        }
    }
    return result;
}

} // namespace tntlite
