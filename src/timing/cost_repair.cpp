#include "timing/cost_repair.h"

#include "core/parallel_tasks.h"
#include "core/widest_vectors.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace vorlan {

namespace {

void setBothOrders(TimingAnalysis& analysis, int x, int y, double cost) {
    analysis.chosenCost(x, y) = cost;
    analysis.chosenCost(y, x) = cost;
}

// Whether a triangle (j, k, l) for l = k+1 .. S-1 breaks the triangle inequality, given a = cost
// (j, k) and the rows of j and k. The test of every l is the same, so they are all made (in
// vectors, which a count lets the compiler use and a running "or" of flags does not) before the
// answer is read.
VORLAN_WIDEST_VECTORS bool rowHasViolation(double a, const double* rowJ, const double* rowK, int from,
                                           int S) {
    long long violations = 0;
    for (int l = from; l < S; ++l) {
        const double b = rowK[l];
        const double e = rowJ[l];
        violations += static_cast<long long>((e > a + b) | (a > b + e) | (b > a + e));
    }
    return violations != 0;
}

// Whether one triangle breaks the inequality: the test of rowHasViolation for a single l.
bool breaksInequality(double a, double b, double e) {
    return (e > a + b) | (a > b + e) | (b > a + e);
}

// The first l in from .. S-1 whose triangle (j, k, l) would change a cost, given a = cost (j, k);
// S when there is none. Rows are tested a stretch at a time in vectors: most triangles hold.
int firstRepairable(double a, const double* rowJ, const double* rowK, int from, int S) {
    constexpr int kStretch = 64;
    for (int start = from; start < S; start += kStretch) {
        const int end = std::min(start + kStretch, S);
        if (!rowHasViolation(a, rowJ, rowK, start, end)) {
            continue;
        }
        for (int l = start; l < end; ++l) {
            if (breaksInequality(a, rowK[l], rowJ[l])) {
                return l;
            }
        }
    }
    return S;
}

// The triples (j, k, l) for l = k+1 .. S-1 in order; true when a cost fell. Only cost (j, k)
// carries from one l to the next: the triangles that change nothing can be skipped, and the
// others are repaired in order, as a walk over every l would.
bool repairRow(TimingAnalysis& analysis, int j, int k) {
    const int S = analysis.speciesCount;
    bool changed = false;
    for (int l = k + 1;; ++l) {
        l = firstRepairable(analysis.chosenCost(j, k), analysis.chosenCostRow(j), analysis.chosenCostRow(k),
                            l, S);
        if (l == S) {
            return changed;
        }
        const double a = analysis.chosenCost(j, k);
        const double b = analysis.chosenCost(k, l);
        const double e = analysis.chosenCost(j, l);
        if (a + b < e) {
            setBothOrders(analysis, j, l, a + b);
            changed = true;
        }
        if (e + a < b) {
            setBothOrders(analysis, k, l, a + e);
            changed = true;
        }
        if (e + b < a) {
            setBothOrders(analysis, j, k, e + b);
            changed = true;
        }
    }
}

// The rows (j, k) of this many consecutive j are taken together, k by k: each row of costs k is
// then read from memory once for all of them, not once per j.
constexpr int kRowsTogether = 16;

// Calls row(j, k) for every row of the group of j from `first`: for k = first+1 .. S-1 in order,
// the j of the group below k in order.
template <typename RowAction>
void forEachRowOfGroup(int first, int S, RowAction&& row) {
    const int end = std::min(first + kRowsTogether, S);
    for (int k = first + 1; k < S; ++k) {
        for (int j = first; j < std::min(end, k); ++j) {
            row(j, k);
        }
    }
}

} // namespace

bool hasTriangleViolation(const TimingAnalysis& analysis) {
    const int S = analysis.speciesCount;
    const int groups = (S + kRowsTogether - 1) / kRowsTogether;
    // Groups dealt out in turn, so that every thread gets long and short ones alike.
    const int threads = std::max(1, std::min(analysis.threadCount, groups));
    std::atomic<bool> found{false};
    runTasksInParallel(threads, threads, [&](int part) {
        for (int group = part; group < groups && !found.load(std::memory_order_relaxed); group += threads) {
            forEachRowOfGroup(group * kRowsTogether, S, [&](int j, int k) {
                if (!found.load(std::memory_order_relaxed) &&
                    rowHasViolation(analysis.chosenCost(j, k), analysis.chosenCostRow(j),
                                    analysis.chosenCostRow(k), k + 1, S)) {
                    found.store(true, std::memory_order_relaxed);
                }
            });
        }
    });
    return found;
}

// The rows go in groups of consecutive j, k by k (see forEachRowOfGroup), not row after row. Row
// (j, k) reads and writes the costs (j, k), (j, l) and (k, l) for l > k (a fix writes both orders,
// but only the upper one is read), so rows of two different j, i < j, share a cost only when the
// row of i is (i, j) or (i, k). Both come before row (j, k) in either order, and rows of one j keep
// their order: every cost is read and written in the order of the walk row after row, and the
// pass makes the same changes.
bool repairPass(TimingAnalysis& analysis) {
    const int S = analysis.speciesCount;
    bool changed = false;
    for (int first = 0; first < S; first += kRowsTogether) {
        forEachRowOfGroup(first, S, [&](int j, int k) { changed = repairRow(analysis, j, k) || changed; });
    }
    return changed;
}

// A pass changes a cost exactly when some triple breaks the inequality as it starts (the first such
// triple is still broken when the pass reaches it, if nothing before it changed): so the check,
// spread over the threads, stands in for the last pass, which would change nothing.
void repairTriangles(TimingAnalysis& analysis) {
    while (hasTriangleViolation(analysis)) {
        repairPass(analysis);
    }
}

int subtreeSize(const Tree& tree, int node) {
    int count = 0;
    std::vector<int> pending{node};
    while (!pending.empty()) {
        const int v = pending.back();
        pending.pop_back();
        ++count;
        if (tree.isTerminal(v)) {
            continue;
        }
        for (int child = tree.firstChild[static_cast<std::size_t>(v)]; child >= 0;
             child = tree.nextSibling[static_cast<std::size_t>(child)]) {
            pending.push_back(child);
        }
    }
    return count;
}

int chooseRootSide(const Tree& tree) {
    const auto [first, second] = tree.children(tree.root());
    const int firstSize = subtreeSize(tree, first);
    if (firstSize == 1) {
        return first;
    }
    const int secondSize = subtreeSize(tree, second);
    if (secondSize == 1) {
        return second;
    }
    return secondSize < firstSize ? second : first;
}

} // namespace vorlan
