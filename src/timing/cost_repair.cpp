#include "timing/cost_repair.h"

#include <cstddef>
#include <vector>

namespace vorlan {

namespace {

void setBothOrders(TimingAnalysis& analysis, int x, int y, double cost) {
    analysis.pair(x, y).chosenCost = cost;
    analysis.pair(y, x).chosenCost = cost;
}

} // namespace

bool hasTriangleViolation(const TimingAnalysis& analysis) {
    const int S = analysis.speciesCount;
    for (int j = 0; j < S; ++j) {
        for (int k = j + 1; k < S; ++k) {
            const double a = analysis.chosenCost(j, k);
            for (int l = k + 1; l < S; ++l) {
                const double b = analysis.chosenCost(k, l);
                const double e = analysis.chosenCost(j, l);
                if (e > a + b || a > b + e || b > a + e) {
                    return true;
                }
            }
        }
    }
    return false;
}

bool repairPass(TimingAnalysis& analysis) {
    const int S = analysis.speciesCount;
    bool changed = false;
    for (int j = 0; j < S; ++j) {
        for (int k = j + 1; k < S; ++k) {
            for (int l = k + 1; l < S; ++l) {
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
    }
    return changed;
}

void repairTriangles(TimingAnalysis& analysis) {
    if (!hasTriangleViolation(analysis)) {
        return;
    }
    while (repairPass(analysis)) {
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
