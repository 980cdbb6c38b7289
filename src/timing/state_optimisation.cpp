#include "timing/state_optimisation.h"

#include "core/parallel_tasks.h"
#include "core/table_index.h"
#include "core/widest_vectors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace vorlan {

namespace {

// Start values of the running minima and the cost of a state a terminal cannot have.
constexpr double kImpossibleTerminalState = 8888888888.0;
constexpr double kChildMinimumStart = 9999999999.0;
constexpr double kTreeLengthStart = 99999999999.0;
constexpr double kRootMinimumStart = 999999999.0;
constexpr double kBranchMinimumStart = 99999999.0;
// Below this many states the nodes' work is too small to share between threads.
constexpr int kStatesPerThread = 256;
// How many of an internal child's cheapest states a row visits before it reads the whole row.
constexpr int kCheapestStates = 256;

// Counts, on the branch above `node`, the kind of change from `parentState` to `lowerState`.
void countKindFromParent(TimingAnalysis& analysis, int node, int lowerState, int parentState) {
    const int kind = static_cast<int>(analysis.chosenChange(parentState, lowerState).kind);
    ++analysis.kindCount[at(node)][at(kind)];
}

// The smallest of start and of upper[i] + lower[i] for i < n. Eight running minima side by side
// let the loop use vector comparisons; the smallest of a set of sums does not depend on the order
// in which they are compared, so the result is the one of a single running minimum.
VORLAN_WIDEST_VECTORS double smallestSum(const double* upper, const double* lower, int n, double start) {
    constexpr int kLanes = 8;
    double lane[kLanes];
    for (double& value : lane) {
        value = start;
    }
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int l = 0; l < kLanes; ++l) {
            const double cost = upper[i + l] + lower[i + l];
            lane[l] = cost < lane[l] ? cost : lane[l];
        }
    }
    double best = start;
    for (const double value : lane) {
        best = value < best ? value : best;
    }
    for (; i < n; ++i) {
        const double cost = upper[i] + lower[i];
        best = cost < best ? cost : best;
    }
    return best;
}

// The smallest cost in every row of chosen costs, and (`offDiagonal`) in every row without its own
// state; costs that are not numbers are left out, as smallestSum leaves them out.
std::vector<double> rowMinima(const TimingAnalysis& analysis, bool offDiagonal) {
    const int S = analysis.speciesCount;
    constexpr double kNone = std::numeric_limits<double>::infinity();
    std::vector<double> minima(at(S));
    const std::vector<double> zeros(at(S), 0.0);
    for (int j = 0; j < S; ++j) {
        const double* row = analysis.chosenCostRow(j);
        minima[at(j)] = offDiagonal ? smallestSum(row + j + 1, zeros.data(), S - j - 1,
                                                  smallestSum(row, zeros.data(), j, kNone))
                                    : smallestSum(row, zeros.data(), S, kNone);
    }
    return minima;
}

// smallestSum of row j against the costs of terminal u (0 for its own species, the impossible
// cost for every other): every other sum is at least the row's minimum plus that cost, so when
// the own state's sum is no larger, it is the answer and the row need not be read. Otherwise the
// row is read against `terminalCost`, a row of impossible costs lent for u's 0.
double smallestSumOverTerminal(const double* row, int S, int u, double rowMinimum,
                               std::vector<double>& terminalCost) {
    const double own = row[u] + 0.0;
    if (!(own <= rowMinimum + kImpossibleTerminalState)) {
        terminalCost[at(u)] = 0.0;
        const double best = smallestSum(row, terminalCost.data(), S, kChildMinimumStart);
        terminalCost[at(u)] = kImpossibleTerminalState;
        return best;
    }
    return own < kChildMinimumStart ? own : kChildMinimumStart;
}

// The cheapest states of an internal child, cheapest first, with their costs; `ordered` is false
// when some cost is not a number and the states have no order.
struct CheapestStates {
    std::vector<std::pair<double, int>> costAndState;
    bool ordered = false;
};

// Sorts the states in `scratch` (room for S) and keeps the cheapest in `cheapest`.
void findCheapestStates(const double* childCost, int S, std::vector<std::pair<double, int>>& scratch,
                        CheapestStates& cheapest) {
    scratch.resize(at(S));
    cheapest.costAndState.clear();
    cheapest.ordered = true;
    for (int k = 0; k < S; ++k) {
        cheapest.ordered = cheapest.ordered && !std::isnan(childCost[k]);
        scratch[at(k)] = {childCost[k], k};
    }
    if (!cheapest.ordered) {
        return;
    }
    const auto kept = scratch.begin() + std::min(S, kCheapestStates);
    std::nth_element(scratch.begin(), kept - 1, scratch.end());
    std::sort(scratch.begin(), kept);
    cheapest.costAndState.assign(scratch.begin(), kept);
}

// smallestSum of row j against the costs of an internal child, visiting the child's cheapest
// states first. Any other state k has cost(j, k) >= rowBound (the least cost of the row off its own
// state, which is read first) and a child cost no lower than the one just reached, so once rowBound plus
// that child cost reaches the best sum, no later sum can be smaller (rounding keeps the order).
// The smallest of a set of sums does not depend on the order of the comparisons, so the answer is
// smallestSum's; a row the cheapest states do not settle is read whole.
double smallestSumOverInternal(const double* row, const double* childCost, int S, int j, double rowBound,
                               const CheapestStates& cheapest) {
    if (!cheapest.ordered) {
        return smallestSum(row, childCost, S, kChildMinimumStart);
    }
    const double own = row[j] + childCost[j];
    double best = own < kChildMinimumStart ? own : kChildMinimumStart;
    for (const auto& [cost, k] : cheapest.costAndState) {
        if (rowBound + cost >= best) {
            return best;
        }
        const double sum = row[k] + cost;
        best = sum < best ? sum : best;
    }
    return static_cast<int>(cheapest.costAndState.size()) == S
               ? best
               : smallestSum(row, childCost, S, kChildMinimumStart);
}

// A thread's work arrays.
struct NodeWork {
    std::vector<std::pair<double, int>> states; // every state, to pick the cheapest from
    std::vector<double> terminalCost;           // the impossible cost for every state
};

// The nodes of a level are summed this many at a time, row by row of chosen costs: each row is
// then read from memory once for all of them (and their children's cheapest states stay in cache),
// not once per node.
constexpr int kNodesTogether = 32;
// The rows of one task.
constexpr int kRowsPerTask = 64;
// Below this many sums (nodes x states) a level is summed on one thread.
constexpr int kSumsPerThreadedLevel = 1 << 13;

// The internal nodes by height (the longest path down to a terminal), lowest first: a node's
// costs depend only on lower nodes, so the nodes of one height can be summed side by side.
std::vector<std::vector<int>> internalNodesByHeight(const Tree& tree) {
    std::vector<int> height(at(tree.nodeCount), 0);
    std::vector<std::vector<int>> levels;
    for (const int v : tree.nodeOrder) {
        const auto [first, second] = tree.children(v);
        const int h = 1 + std::max(height[at(first)], height[at(second)]);
        height[at(v)] = h;
        if (static_cast<int>(levels.size()) < h) {
            levels.resize(at(h));
        }
        levels[at(h - 1)].push_back(v);
    }
    return levels;
}

// The state costs of the nodes of one level: per node and state, the smallest sum over its first
// child's states plus that over its second's, as a node at a time sums them. `cheapest` holds the
// cheapest states of every internal child (two entries per node of the level, in child order).
void sumLevel(TimingAnalysis& analysis, const Tree& tree, const std::vector<int>& level,
              const std::vector<double>& minima, const std::vector<double>& offDiagonalMinima,
              const std::vector<CheapestStates>& cheapest, int firstRow, int endRow, NodeWork& work) {
    const int S = analysis.speciesCount;
    work.terminalCost.resize(at(S), kImpossibleTerminalState);
    const int nodes = static_cast<int>(level.size());
    for (int firstNode = 0; firstNode < nodes; firstNode += kNodesTogether) {
        const int endNode = std::min(firstNode + kNodesTogether, nodes);
        for (int j = firstRow; j < endRow; ++j) {
            const double* row = analysis.chosenCostRow(j);
            for (int t = firstNode; t < endNode; ++t) {
                const int v = level[at(t)];
                double& sum = analysis.stateCostAt(v, j);
                const auto children = tree.children(v);
                for (std::size_t c = 0; c < children.size(); ++c) {
                    const int u = children[c];
                    sum += tree.isTerminal(u)
                               ? smallestSumOverTerminal(row, S, u, minima[at(j)], work.terminalCost)
                               : smallestSumOverInternal(row, &analysis.stateCostAt(u, 0), S, j,
                                                         offDiagonalMinima[at(j)], cheapest[2 * at(t) + c]);
                }
            }
        }
    }
}

void markRootStates(TimingAnalysis& analysis, int root) {
    const int S = analysis.speciesCount;
    double best = kRootMinimumStart;
    for (int s = 0; s < S; ++s) {
        double& cost = analysis.stateCostAt(root, s);
        cost = round5(cost);
        if (cost < best) {
            best = cost;
        }
    }
    for (int s = 0; s < S; ++s) {
        if (analysis.stateCostAt(root, s) == best) {
            analysis.stateMarkAt(root, s) = 1;
        }
    }
}

void markInternalStates(TimingAnalysis& analysis, const Tree& tree, int node,
                        std::vector<double>& candidate) {
    const int S = analysis.speciesCount;
    const int parent = tree.parent[at(node)];
    for (int j = 0; j < S; ++j) {
        if (analysis.stateMarkAt(parent, j) == -1) {
            continue;
        }
        double best = kBranchMinimumStart;
        for (int k = 0; k < S; ++k) {
            candidate[at(k)] = round5(analysis.stateCostAt(node, k) + analysis.chosenCost(j, k));
            if (candidate[at(k)] < best) {
                best = candidate[at(k)];
            }
        }
        for (int l = 0; l < S; ++l) {
            if (candidate[at(l)] == best) {
                analysis.stateMarkAt(node, l) = 1;
                countKindFromParent(analysis, node, l, j);
            }
        }
    }
}

int lowestMarkedState(const TimingAnalysis& analysis, int node) {
    for (int s = 0; s < analysis.speciesCount; ++s) {
        if (analysis.stateMarkAt(node, s) == 1) {
            return s;
        }
    }
    return 0;
}

} // namespace

double round5(double cost) {
    return std::floor(cost * 100000 + 0.5) / 100000;
}

double optimiseStates(TimingAnalysis& analysis, const Tree& tree) {
    const int S = analysis.speciesCount;
    for (const int v : tree.nodeOrder) {
        for (int s = 0; s < S; ++s) {
            analysis.stateCostAt(v, s) = 0.0;
        }
    }
    const std::vector<double> minima = rowMinima(analysis, false);
    const std::vector<double> offDiagonalMinima = rowMinima(analysis, true);
    const int threads = S >= kStatesPerThread ? analysis.threadCount : 1;
    std::vector<NodeWork> work(at(threads));
    std::vector<CheapestStates> cheapest;
    for (const std::vector<int>& level : internalNodesByHeight(tree)) {
        const int nodes = static_cast<int>(level.size());
        const int levelThreads = static_cast<long long>(nodes) * S >= kSumsPerThreadedLevel ? threads : 1;
        cheapest.resize(2 * at(nodes));
        runTasksOnWorkers(nodes, levelThreads, [&](int t, int worker) {
            const auto children = tree.children(level[at(t)]);
            for (std::size_t c = 0; c < children.size(); ++c) {
                if (!tree.isTerminal(children[c])) {
                    findCheapestStates(&analysis.stateCostAt(children[c], 0), S, work[at(worker)].states,
                                       cheapest[2 * at(t) + c]);
                }
            }
        });
        const int tasks = (S + kRowsPerTask - 1) / kRowsPerTask;
        runTasksOnWorkers(tasks, levelThreads, [&](int task, int worker) {
            sumLevel(analysis, tree, level, minima, offDiagonalMinima, cheapest, task * kRowsPerTask,
                     std::min(S, (task + 1) * kRowsPerTask), work[at(worker)]);
        });
    }
    double length = kTreeLengthStart;
    for (int s = 0; s < S; ++s) {
        if (analysis.stateCostAt(tree.root(), s) < length) {
            length = analysis.stateCostAt(tree.root(), s);
        }
    }
    return length;
}

void markOptimalStates(TimingAnalysis& analysis, const Tree& tree) {
    const int S = analysis.speciesCount;
    for (auto& counts : analysis.kindCount) {
        counts = {};
    }
    for (const int v : tree.nodeOrder) {
        for (int s = 0; s < S; ++s) {
            analysis.stateMarkAt(v, s) = -1;
        }
    }
    std::vector<double> candidate(at(S));
    for (auto v = tree.nodeOrder.rbegin(); v != tree.nodeOrder.rend(); ++v) {
        if (*v == tree.root()) {
            markRootStates(analysis, *v);
        } else {
            markInternalStates(analysis, tree, *v, candidate);
        }
    }
    for (int i = 0; i < tree.terminalCount; ++i) {
        analysis.stateMarkAt(i, i) = 1;
    }
    for (int i = 0; i < tree.terminalCount; ++i) {
        const int parent = tree.parent[at(i)];
        for (int j = 0; j < S; ++j) {
            if (analysis.stateMarkAt(parent, j) != -1) {
                countKindFromParent(analysis, i, i, j);
            }
        }
    }
    for (auto& counts : analysis.kindCount) {
        int kinds = 0;
        for (int kind = 0; kind < kChangeKindCount; ++kind) {
            kinds += counts[at(kind)] != 0 ? 1 : 0;
        }
        counts[kAmbiguityEntry] = kinds;
    }
}

void pickReconstruction(TimingAnalysis& analysis, const Tree& tree) {
    const int S = analysis.speciesCount;
    const int root = tree.root();
    const int rootSide = analysis.rootSideNode;
    for (int i = 0; i < tree.terminalCount; ++i) {
        analysis.nodeState[at(i)] = i;
    }
    for (auto v = tree.nodeOrder.rbegin(); v != tree.nodeOrder.rend(); ++v) {
        if (*v == root) {
            analysis.nodeState[at(root)] =
                tree.isTerminal(rootSide) ? rootSide : lowestMarkedState(analysis, root);
            continue;
        }
        const int parentState = analysis.nodeState[at(tree.parent[at(*v)])];
        // The smallest candidate wins, the lowest state among equals, however large it is.
        double best = std::numeric_limits<double>::infinity();
        int chosen = lowestMarkedState(analysis, *v);
        for (int j = 0; j < S; ++j) {
            if (analysis.stateMarkAt(*v, j) != 1) {
                continue;
            }
            const double cost = analysis.stateCostAt(*v, j) + analysis.chosenCost(parentState, j);
            if (cost < best) {
                best = cost;
                chosen = j;
            }
        }
        analysis.nodeState[at(*v)] = chosen;
    }
    if (!tree.isTerminal(rootSide) && analysis.kindCount[at(rootSide)][kAmbiguityEntry] > 1) {
        analysis.nodeState[at(root)] = analysis.nodeState[at(rootSide)];
    }
}

} // namespace vorlan
