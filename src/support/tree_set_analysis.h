// The timing changes on several trees of the same species: the resolutions of a tree's polytomies
// or a set of published trees (a Bayesian sample). The comparisons of the species do not depend on
// the tree, so they are made once; each tree costs only its optimisation and branch coding. The
// summary gives, for every clade, how often the trees hold it and how often its branch changes
// each way, so a change that rests on an uncertain part of the tree can be told apart.
#pragma once

#include "core/result_warnings.h"
#include "data/tree.h"
#include "timing/branch_changes.h"
#include "timing/timing_analysis.h"

#include <array>
#include <functional>
#include <ostream>
#include <vector>

namespace vorlan {

enum class TreeSetKind { None, Resolutions, Trees };

// The directions of a branch's change at one end, as the summary counts them.
inline constexpr int kChangeEarlier = 0;
inline constexpr int kChangeLater = 1;
inline constexpr int kNoChange = 2;

inline int changeDirection(int change) {
    return change < 0 ? kChangeEarlier : (change > 0 ? kChangeLater : kNoChange);
}

// Clades found in at least this share of the trees are listed beside those of the main tree.
inline constexpr double kListedCladeShare = 0.10;

struct CladeShares {
    std::vector<int> species; // the clade's species, in increasing order
    int mainNode = -1;        // its node in the main tree; -1 when the main tree lacks it
    int treeCount = 0;        // the trees that hold it
    // Among those trees, how many give its branch each direction: [kOnsetSide or kOffsetSide]
    // [kChangeEarlier, kChangeLater or kNoChange].
    std::array<std::array<int, 3>, 2> directions{};
};

struct TreeSetSummary {
    TreeSetKind kind = TreeSetKind::None; // None: one tree, no summary
    int treeCount = 0;                    // the trees analysed
    int mainTree = 0;                     // the main tree's place among them, 0 the first
    double mainTreeLength = 0.0;          // its least total cost of the timing optimisation
    int tiedWithMain = 0;                 // with resolutions: others as parsimonious as the main one
    BranchChanges mainChanges;            // the main tree's changes, per node
    // The main tree's clades in node order (the root aside), then the others held by at least
    // kListedCladeShare of the trees, the most often held first.
    std::vector<CladeShares> clades;
    // With resolutions: how the tree was resolved.
    int polytomyCount = 0;
    double resolutionCount = 0.0;
    bool drawn = false;
    int burnin = 0; // with a set: the trees skipped at the start of the file
};

// Gives the next tree to analyse into its argument; false after the last.
using TreeSequence = std::function<bool(Tree&)>;

enum class MainTreeChoice { First, MostParsimonious };

// Codes the timing changes on every tree of `trees` from the comparisons and chosen costs of
// `analysis` (left as it is), each from its own root side, on up to `threadCount` threads, and
// summarises them. The main tree is the first, or the most parsimonious (least total cost,
// compared to five decimals; the first on ties); it is moved into `mainTree`. Trees are read a
// batch at a time, so memory does not grow with their number.
TreeSetSummary analyseTreeSet(const TimingAnalysis& analysis, const TreeSequence& trees,
                              MainTreeChoice choice, int threadCount, Tree& mainTree);

// With resolutions, when others are as parsimonious as the main one: which of them the results
// show is a choice of order, not of the data.
ResultWarnings treeSetWarnings(const TreeSetSummary& summary);

// A note on `notes` saying which resolution of the polytomies the results come from, and why.
void noteMainResolution(const TreeSetSummary& summary, std::ostream& notes);

// A note on `notes` saying how many trees of a set were analysed.
void noteTreeSet(const TreeSetSummary& summary, std::ostream& notes);

// The share of the trees holding a clade that give its branch the main tree's direction.
double mainDirectionShare(const CladeShares& clade, int side, int mainChange);

} // namespace vorlan
