// The state of one timing analysis: every ordered pair of species compared as is and under
// changes in developmental timing, the chosen change per pair, and the tree optimisation built on it.
#pragma once

#include "timing/branch_changes.h"
#include "timing/change_lists.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlan {

enum class ChangeKind : std::uint8_t {
    AsIs = 0,
    Shift = 1, // reserved: no step produces it
    OffsetStretch = 2,
    OnsetStretch = 3,
    DoubleStretch = 4,
};
inline constexpr int kChangeKindCount = 5;
inline constexpr int kAmbiguityEntry = 5; // kindCount entry: how many of entries 0..4 are non-zero

// A variant that cannot be built, and the cost written at position 0 when no variant of a
// kind could be built.
inline constexpr double kInvalidVariant = -99999.0;
inline constexpr double kNoValidVariant = 99999999.0;

// Record [i][j]: species j compared with (and transformed against) reference species i. Of the
// variants of each kind the record keeps the cheapest (its list position and its cost): the
// choice reads nothing else. The chosen cost lives in TimingAnalysis, indexed by the same pair.
struct PairComparison {
    double asIsDistance = 0.0;
    double bestOffsetStretchCost = kNoValidVariant;
    double bestOnsetStretchCost = kNoValidVariant;
    double bestDoubleStretchCost = kNoValidVariant;
    int bestOnsetStretch = 0;
    int bestOffsetStretch = 0;
    int bestDoubleStretch = 0;
    ChangeKind chosenKind = ChangeKind::AsIs;
};

// What the tree optimisation and the branch coding read of a record once the choice is made: the
// kind chosen and the list position of its cheapest variant (0 as is), in 4 bytes against a
// record's 48, so that a run that does not reprice the pairs can give the records back after it.
struct ChosenChange {
    std::uint16_t position = 0;
    ChangeKind kind = ChangeKind::AsIs;
};

// The positions of a change list whose variants the pair tables hold, one slot each: every
// position of the offset and onset lists; of the double list only the pairs that can be built,
// and position 0, where a pair without a buildable variant keeps kNoValidVariant. A position
// not held is a variant that cannot be built: its cost is kInvalidVariant in every pair.
struct HeldVariants {
    std::vector<int> positions; // in list order
    std::vector<int> slot;      // per list position, its slot or -1

    int slotCount() const { return static_cast<int>(positions.size()); }
};

struct TimingAnalysis {
    int speciesCount = 0; // S
    int stageCount = 0;   // K
    // The threads the searches measure on. A run sets it from the CPUs it may use; resampling
    // replicates keep 1, since the replicates themselves already fill every thread.
    int threadCount = 1;
    ChangeLists changes;
    HeldVariants heldOffset;
    HeldVariants heldOnset;
    HeldVariants heldDouble;

    // Whether the pairs' records are kept. A run that prices the pairs only once (no decay
    // analysis, no penalty grid) clears it: each pair's change is then chosen as soon as the pair
    // is priced, and only the choice is kept (12 bytes a pair instead of 60).
    bool keepsPairRecords = true;
    // S x S records, when kept; the diagonal stays AsIs with cost 0.
    std::vector<PairComparison> pairTable;
    // S x S chosen costs, row by upper state: the tree optimisation and the triangle repair walk
    // its rows. Without records, a pair's as-is distance waits here until the pair is priced.
    std::vector<double> chosenCosts;
    // S x S chosen changes, written with the chosen costs.
    std::vector<ChosenChange> chosenChanges;
    // Per pair, 1 when every variant cost (without records, also the as-is distance) was a finite
    // number.
    std::vector<unsigned char> finiteCosts;
    // Whether the distances below are kept: set before the searches when the decay analysis will
    // reprice them. Without them the searches price each block of pairs as soon as it is measured
    // and keep only the cheapest variants.
    bool keepsDistances = false;
    // Per pair, one distance per held variant of the matching change list: the distance of every
    // transformed ontogeny before the step penalty, or kInvalidVariant. Only the penalty changes
    // between the steps of the decay analysis, so these are measured once and the costs rebuilt
    // from them.
    std::vector<double> offsetStretchDistance;
    std::vector<double> onsetStretchDistance;
    std::vector<double> doubleStretchDistance;

    double stepPenalty = 0.0;      // P: the cost of moving the onset or the offset by one stage
    double savedStepPenalty = 0.0; // P of the main run, restored by the decay analysis

    // Tree optimisation. The state costs of the internal nodes ((node - S) * S + state: a
    // terminal's costs are known without a table), the marks of every node (node * S + state).
    std::vector<double> stateCost;
    std::vector<signed char> stateMark; // 1 when the state is optimal at the node, -1 when not
    std::vector<std::array<int, 6>> kindCount;
    std::vector<int> nodeState; // terminals hold their own species
    double timingTreeLength = 0.0;
    int rootSideNode = -1;
    BranchChanges branchChange;

    PairComparison& pair(int reference, int compared) { return pairTable[pairIndex(reference, compared)]; }
    const PairComparison& pair(int reference, int compared) const {
        return pairTable[pairIndex(reference, compared)];
    }
    double chosenCost(int upper, int lower) const { return chosenCosts[pairIndex(upper, lower)]; }
    double& chosenCost(int upper, int lower) { return chosenCosts[pairIndex(upper, lower)]; }
    ChosenChange chosenChange(int upper, int lower) const { return chosenChanges[pairIndex(upper, lower)]; }
    ChosenChange& chosenChange(int upper, int lower) { return chosenChanges[pairIndex(upper, lower)]; }
    // The row of chosen costs from `upper` to every state.
    const double* chosenCostRow(int upper) const { return chosenCosts.data() + pairIndex(upper, 0); }

    const HeldVariants& held(ChangeKind kind) const;

    // The distances of one pair under one kind (OffsetStretch, OnsetStretch or DoubleStretch), one
    // per slot of held(kind), when kept.
    double* variantDistances(ChangeKind kind, int reference, int compared);
    const double* variantDistances(ChangeKind kind, int reference, int compared) const;

    // An internal node's state cost.
    double& stateCostAt(int node, int state) { return stateCost[stateIndex(node - speciesCount, state)]; }
    double stateCostAt(int node, int state) const {
        return stateCost[stateIndex(node - speciesCount, state)];
    }
    signed char& stateMarkAt(int node, int state) { return stateMark[stateIndex(node, state)]; }
    int stateMarkAt(int node, int state) const { return stateMark[stateIndex(node, state)]; }

  private:
    std::size_t pairIndex(int reference, int compared) const {
        return static_cast<std::size_t>(reference) * static_cast<std::size_t>(speciesCount) +
               static_cast<std::size_t>(compared);
    }
    std::size_t stateIndex(int node, int state) const {
        return static_cast<std::size_t>(node) * static_cast<std::size_t>(speciesCount) +
               static_cast<std::size_t>(state);
    }
};

// Sizes the pair tables (the records when the analysis keeps them) and the change lists for S
// species and K stages, and the distance tables when the analysis keeps them. A table that already has this
// size keeps its contents: every search overwrites what it reads later, and the diagonal keeps the zeros it
// was created with.
void preparePairTable(TimingAnalysis& analysis, int speciesCount, int stageCount);

// Keeps the as-is distance of record [reference][compared]: in the record, or without records in
// the chosen cost until the pair is priced.
void setAsIsDistance(TimingAnalysis& analysis, int reference, int compared, double distance);

// Sizes the distance tables (S x S pairs, a cell per held variant) when the analysis keeps
// distances, and drops them when it does not.
void prepareDistanceTables(TimingAnalysis& analysis);

// Sizes the tree optimisation tables for `nodeCount` nodes (terminals' marks all -1).
void prepareTreeTables(TimingAnalysis& analysis, int nodeCount);

// Gives back the records of the pairs and their finiteness once the changes are chosen, when
// nothing will price the pairs again: the chosen costs and changes are all that the tree
// optimisation reads. A later preparePairTable builds them anew.
void releasePairRecords(TimingAnalysis& analysis);

// Gives back the memory of the pair tables, the distance tables and the state tables once nothing
// will read them again; what the changes on the branches need (their kinds and states) is kept.
void releasePairAndStateTables(TimingAnalysis& analysis);

} // namespace vorlan
