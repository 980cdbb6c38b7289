#include "timing/cost_repair.h"

#include "core/interruption.h"
#include "core/parallel_tasks.h"
#include "core/table_index.h"
#include "core/widest_vectors.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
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

// What a pass after the first knows besides the costs: which rows (j, k) broke the inequality as
// it started, and which costs it has changed since. A triangle that held at the start and whose
// three costs have not changed still holds, so a row that held and holds no changed cost is passed
// over: the second pass of a run usually finds a handful of broken rows among hundreds of thousands.
struct RepairRecord {
    int speciesCount = 0;
    int wordsPerSpecies = 0;
    std::vector<unsigned char> broke;           // per row (j, k), j < k, row after row
    std::vector<std::uint64_t> changedPartners; // per species x, a bit per y whose cost (x, y) changed
    std::vector<unsigned char> anyChanged;      // per species, whether some cost of it changed

    explicit RepairRecord(int S)
        : speciesCount(S), wordsPerSpecies((S + 63) / 64), broke(at(S) * at(std::max(S - 1, 0)) / 2),
          changedPartners(at(S) * at(wordsPerSpecies)), anyChanged(at(S)) {}

    std::size_t rowIndex(int j, int k) const {
        return at(j) * (2 * at(speciesCount) - at(j) - 1) / 2 + at(k - j - 1);
    }
    const std::uint64_t* partnersOf(int x) const {
        return changedPartners.data() + at(x) * at(wordsPerSpecies);
    }
    void markChanged(int x, int y) {
        changedPartners[at(x) * at(wordsPerSpecies) + at(y / 64)] |= std::uint64_t{1} << (y % 64);
        changedPartners[at(y) * at(wordsPerSpecies) + at(x / 64)] |= std::uint64_t{1} << (x % 64);
        anyChanged[at(x)] = 1;
        anyChanged[at(y)] = 1;
    }
    void forgetChanges() {
        std::fill(changedPartners.begin(), changedPartners.end(), 0);
        std::fill(anyChanged.begin(), anyChanged.end(), 0);
    }
    // Whether a triangle (j, k, l), l > k, may break the inequality now.
    bool mayBreak(int j, int k) const {
        if (broke[rowIndex(j, k)] != 0) {
            return true;
        }
        if (anyChanged[at(j)] == 0 && anyChanged[at(k)] == 0) {
            return false;
        }
        const std::uint64_t* partnersJ = partnersOf(j);
        const std::uint64_t* partnersK = partnersOf(k);
        if (((partnersJ[at(k / 64)] >> (k % 64)) & 1U) != 0) {
            return true; // cost (j, k) itself
        }
        const int from = k + 1;
        for (int word = from / 64; word < wordsPerSpecies; ++word) {
            std::uint64_t bits = partnersJ[at(word)] | partnersK[at(word)];
            if (word == from / 64) {
                bits &= ~std::uint64_t{0} << (from % 64);
            }
            if (bits != 0) {
                return true;
            }
        }
        return false;
    }
};

// The triples (j, k, l) for l = from .. end-1 in order, each change noted in `record` when there
// is one; true when a cost fell. Only cost (j, k) carries from one l to the next: the triangles
// that change nothing can be skipped, and the others are repaired in order, as a walk over every l
// would.
bool repairTriples(TimingAnalysis& analysis, RepairRecord* record, int j, int k, int from, int end) {
    bool changed = false;
    const auto fix = [&](int x, int y, double cost) {
        setBothOrders(analysis, x, y, cost);
        if (record != nullptr) {
            record->markChanged(x, y);
        }
        changed = true;
    };
    for (int l = from;; ++l) {
        l = firstRepairable(analysis.chosenCost(j, k), analysis.chosenCostRow(j), analysis.chosenCostRow(k),
                            l, end);
        if (l == end) {
            return changed;
        }
        const double a = analysis.chosenCost(j, k);
        const double b = analysis.chosenCost(k, l);
        const double e = analysis.chosenCost(j, l);
        if (a + b < e) {
            fix(j, l, a + b);
        }
        if (e + a < b) {
            fix(k, l, a + e);
        }
        if (e + b < a) {
            fix(j, k, e + b);
        }
    }
}

// The triples (j, k, l) for every l > k.
bool repairRow(TimingAnalysis& analysis, RepairRecord& record, int j, int k) {
    return repairTriples(analysis, &record, j, k, k + 1, analysis.speciesCount);
}

// The rows (j, k) of this many consecutive j are taken together, k by k: each row of costs k is
// then read from memory once for all of them, not once per j.
constexpr int kRowsTogether = 16;

// Calls row(j, k) for every row of the group of j from `first`: for k = first+1 .. S-1 in order,
// the j of the group below k in order. Row (j, k) reads and writes the costs (j, k), (j, l) and
// (k, l) for l > k (a fix writes both orders, but only the upper one is read), so rows of two
// different j, i < j, share a cost only when the row of i is (i, j) or (i, k). Both come before row
// (j, k) in this order as in the order row after row, and rows of one j keep their order: a pass
// group after group reads and writes every cost in the order of a pass row after row, and makes
// the same changes.
template <typename RowAction>
void forEachRowOfGroup(int first, int S, RowAction&& row) {
    const int end = std::min(first + kRowsTogether, S);
    for (int k = first + 1; k < S; ++k) {
        for (int j = first; j < std::min(end, k); ++j) {
            row(j, k);
        }
    }
}

// One pass over the rows, group after group; with `onlyMayBreak`, rows that cannot break the
// inequality (RepairRecord::mayBreak) are passed over. True when a cost fell.
bool walkRows(TimingAnalysis& analysis, RepairRecord& record, bool onlyMayBreak) {
    const int S = analysis.speciesCount;
    bool changed = false;
    for (int first = 0; first < S; first += kRowsTogether) {
        forEachRowOfGroup(first, S, [&](int j, int k) {
            if (!onlyMayBreak || record.mayBreak(j, k)) {
                changed = repairRow(analysis, record, j, k) || changed;
            }
        });
    }
    return changed;
}

// From this many species on, a run on several threads walks its first pass on two.
constexpr int kSpeciesForSplitPass = 256;

// A pass over every row on two threads, which leaves what walkRows leaves (without noting the
// changes: the check after a first pass reads every row); true when a cost fell. The columns are split at m
// (about 0.78 S, which gave the shortest pass in a model of the two threads' work and waits): one thread
// walks every row's triples (j, k, l) with l < m, the other those with l >= m, both in walkRows' order of the
// rows. Row (j, k) reads and writes costs (j, l) and (k, l) and carries cost (j, k) from one l to the next,
// so the first thread never reads a cost of a column from m on, and the second none below m
// except cost (j, k), which its row is the last to read or write in the pass (rows (j, k') with
// k' < k and (i, j) come before it). The second thread therefore only waits, row by row, until the
// first has finished the row's triples below m, and takes cost (j, k) from there: every cost is
// read and written in the order of the pass on one thread. The first thread never waits, so when
// only one thread can be had, it walks its share and then the other's.
bool walkRowsOnTwoThreads(TimingAnalysis& analysis) {
    const int S = analysis.speciesCount;
    const int split = S - (S * 7) / 32;
    std::atomic<long long> rowsBelowSplit{0}; // rows (j, k), k < split, whose triples below it are done
    std::array<bool, 2> changed{false, false};
    runTasksInParallel(2, 2, [&](int part) {
        long long row = 0;
        bool& partChanged = changed[at(part)];
        for (int first = 0; first < S; first += kRowsTogether) {
            forEachRowOfGroup(first, S, [&](int j, int k) {
                if (k >= split) {
                    if (part == 1) {
                        partChanged = repairTriples(analysis, nullptr, j, k, k + 1, S) || partChanged;
                    }
                    return;
                }
                ++row;
                if (part == 0) {
                    partChanged = repairTriples(analysis, nullptr, j, k, k + 1, split) || partChanged;
                    rowsBelowSplit.store(row, std::memory_order_release);
                    return;
                }
                while (rowsBelowSplit.load(std::memory_order_acquire) < row) {
                    // The first part fails to start only when the run is interrupted.
                    throwIfInterrupted();
                    std::this_thread::yield();
                }
                partChanged = repairTriples(analysis, nullptr, j, k, split, S) || partChanged;
            });
        }
    });
    return changed[0] || changed[1];
}

// Whether a pass over every row goes on two threads.
bool walksOnTwoThreads(const TimingAnalysis& analysis) {
    return analysis.threadCount >= 2 && analysis.speciesCount >= kSpeciesForSplitPass;
}

// Notes which rows break the inequality, the groups dealt out to the threads in turn, and starts
// a new record of changed costs; true when some row breaks it. With `onlyMayBreak` (after a pass
// that walked only such rows, with the record it kept), the rows that could not break the
// inequality as the pass started and hold no cost it changed still hold: they are not read again.
bool findBrokenRows(const TimingAnalysis& analysis, RepairRecord& record, bool onlyMayBreak) {
    const int S = analysis.speciesCount;
    const int groups = (S + kRowsTogether - 1) / kRowsTogether;
    const int threads = std::max(1, std::min(analysis.threadCount, groups));
    std::atomic<bool> found{false};
    runTasksInParallel(threads, threads, [&](int part) {
        bool partFound = false;
        for (int group = part; group < groups; group += threads) {
            forEachRowOfGroup(group * kRowsTogether, S, [&](int j, int k) {
                const bool broken = (!onlyMayBreak || record.mayBreak(j, k)) &&
                                    rowHasViolation(analysis.chosenCost(j, k), analysis.chosenCostRow(j),
                                                    analysis.chosenCostRow(k), k + 1, S);
                record.broke[record.rowIndex(j, k)] = broken ? 1 : 0;
                partFound = partFound || broken;
            });
        }
        if (partFound) {
            found.store(true, std::memory_order_relaxed);
        }
    });
    record.forgetChanges();
    return found;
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

bool repairPass(TimingAnalysis& analysis) {
    if (walksOnTwoThreads(analysis)) {
        return walkRowsOnTwoThreads(analysis);
    }
    RepairRecord record(analysis.speciesCount);
    return findBrokenRows(analysis, record, false) && walkRows(analysis, record, true);
}

// A pass changes a cost exactly when some triple breaks the inequality as it starts (the first such
// triple is still broken when the pass reaches it, if nothing before it changed): so the check,
// spread over the threads, stands in for the last pass, which would change nothing. Most rows of a
// first pass break the inequality, so it walks them all and the check after it reads every row; a
// later pass has few, walks only those and the rows that hold a cost it changed, and the check
// after it reads only those again.
void repairTriangles(TimingAnalysis& analysis) {
    if (!hasTriangleViolation(analysis)) {
        return;
    }
    RepairRecord record(analysis.speciesCount);
    if (walksOnTwoThreads(analysis)) {
        walkRowsOnTwoThreads(analysis);
    } else {
        walkRows(analysis, record, false);
    }
    bool onlyMayBreak = false;
    while (findBrokenRows(analysis, record, onlyMayBreak)) {
        walkRows(analysis, record, true);
        onlyMayBreak = true;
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
