/*
 * Sizes, indexes and gives back the flat tables that one timing analysis works in. The stage count
 * fixes the change lists, these fix which variants hold a slot, and the slot counts fix how many
 * distances a pair takes, so the tables are built in that order. Callers may prepare again before
 * each search: tables whose sizes still match are left as they are. Releasing a table empties it,
 * and that makes the next preparation rebuild.
 */
#include "timing/timing_analysis.h"

#include "core/huge_pages.h"

#include <algorithm>

namespace vorlan {

namespace {

std::size_t listLength(const TimingAnalysis& analysis, ChangeKind kind) {
    return static_cast<std::size_t>(analysis.held(kind).slotCount());
}

// `isHeld` decides, per list position, whether the tables give it a slot.
template <typename IsHeld>
HeldVariants holdVariants(std::size_t listLength, IsHeld isHeld) {
    HeldVariants held;
    held.slot.assign(listLength, -1);
    for (std::size_t p = 0; p < listLength; ++p) {
        if (isHeld(p)) {
            // The slot number is the count before the push, so it must be read first. Holding
            // positions 0 and 2 of a list of four gives slot {0, -1, 1, -1} and positions {0, 2}.
            held.slot[p] = held.slotCount();
            held.positions.push_back(static_cast<int>(p));
        }
    }
    return held;
}

} // namespace

const HeldVariants& TimingAnalysis::held(ChangeKind kind) const {
    switch (kind) {
    case ChangeKind::OffsetStretch:
        return heldOffset;
    case ChangeKind::OnsetStretch:
        return heldOnset;
    // AsIs and Shift would land here too and get the double list, so callers must pass one of the
    // three stretch kinds.
    default:
        return heldDouble;
    }
}

double* TimingAnalysis::variantDistances(ChangeKind kind, int reference, int compared) {
    // The const reference selects the const overload; calling through `this` would recurse without
    // end.
    const TimingAnalysis& self = *this;
    return const_cast<double*>(self.variantDistances(kind, reference, compared));
}

const double* TimingAnalysis::variantDistances(ChangeKind kind, int reference, int compared) const {
    // Pairs lie row by row by reference, each with a run of slots, not list positions. With 3
    // species and 4 held variants, pair (1, 2) has index 5 and its run starts at cell 20.
    const std::size_t offset = pairIndex(reference, compared) * listLength(*this, kind);
    switch (kind) {
    case ChangeKind::OffsetStretch:
        return offsetStretchDistance.data() + offset;
    case ChangeKind::OnsetStretch:
        return onsetStretchDistance.data() + offset;
    default:
        return doubleStretchDistance.data() + offset;
    }
}

void preparePairTable(TimingAnalysis& analysis, int speciesCount, int stageCount) {
    const std::size_t pairs = static_cast<std::size_t>(speciesCount) * static_cast<std::size_t>(speciesCount);
    if (analysis.speciesCount == speciesCount && analysis.stageCount == stageCount &&
        analysis.chosenCosts.size() == pairs && analysis.finiteCosts.size() == pairs &&
        analysis.pairTable.size() == (analysis.keepsPairRecords ? pairs : 0)) {
        // The distance tables are checked even when all else fits, because keepsDistances may have
        // changed since the last call.
        prepareDistanceTables(analysis);
        return;
    }
    analysis.speciesCount = speciesCount;
    analysis.stageCount = stageCount;
    analysis.changes = buildChangeLists(stageCount);
    const ChangeLists& lists = analysis.changes;
    analysis.heldOffset = holdVariants(lists.offsetChanges.size(), [](std::size_t) { return true; });
    analysis.heldOnset = holdVariants(lists.onsetChanges.size(), [](std::size_t) { return true; });
    // Position 0 is held even when its change is invalid, so a non-empty list has a slot 0 where
    // pricing can write kNoValidVariant.
    analysis.heldDouble = holdVariants(lists.doubleOnset.size(), [&](std::size_t p) {
        return p == 0 || isValidDoubleChange(lists.doubleOnset[p], lists.doubleOffset[p], stageCount);
    });
    if (analysis.keepsPairRecords) {
        assignWithHugePages(analysis.pairTable, pairs, PairComparison{});
    } else {
        std::vector<PairComparison>().swap(analysis.pairTable);
    }
    assignWithHugePages(analysis.chosenCosts, pairs, 0.0);
    assignWithHugePages(analysis.chosenChanges, pairs, ChosenChange{});
    assignWithHugePages(analysis.finiteCosts, pairs, static_cast<unsigned char>(1));
    // Emptied so that the size test in prepareDistanceTables fails and the tables are zeroed, even
    // if the new counts happen to need equally many cells.
    analysis.offsetStretchDistance.clear();
    analysis.onsetStretchDistance.clear();
    analysis.doubleStretchDistance.clear();
    prepareDistanceTables(analysis);
}

void setAsIsDistance(TimingAnalysis& analysis, int reference, int compared, double distance) {
    // Must run before the pair is priced: without records, pricing replaces this distance by the
    // chosen cost in the same cell.
    if (analysis.keepsPairRecords) {
        analysis.pair(reference, compared).asIsDistance = distance;
    } else {
        analysis.chosenCost(reference, compared) = distance;
    }
}

void prepareDistanceTables(TimingAnalysis& analysis) {
    const std::size_t pairs = analysis.chosenCosts.size();
    auto prepare = [&](std::vector<double>& table, ChangeKind kind) {
        const std::size_t cells = analysis.keepsDistances ? pairs * listLength(analysis, kind) : 0;
        // A table of the right size keeps its old distances. With 100 species and 35 held variants
        // of a kind it has 350,000 cells, about 2.8 MB.
        if (table.size() != cells) {
            table.assign(cells, 0.0);
        }
        if (cells == 0) {
            table.shrink_to_fit();
        }
    };
    prepare(analysis.offsetStretchDistance, ChangeKind::OffsetStretch);
    prepare(analysis.onsetStretchDistance, ChangeKind::OnsetStretch);
    prepare(analysis.doubleStretchDistance, ChangeKind::DoubleStretch);
}

void prepareTreeTables(TimingAnalysis& analysis, int nodeCount) {
    const std::size_t nodes = static_cast<std::size_t>(nodeCount);
    const std::size_t cells = nodes * static_cast<std::size_t>(analysis.speciesCount);
    // Terminals come first in the node numbering and get no cost rows: 4 species on 7 nodes need 3
    // x 4 = 12 costs but 28 marks. The clamp keeps a node count below the species count from
    // wrapping to a huge unsigned size.
    const std::size_t internalCells =
        static_cast<std::size_t>(std::max(nodeCount - analysis.speciesCount, 0)) *
        static_cast<std::size_t>(analysis.speciesCount);
    // When the sizes match nothing is reset, so the values of the previous reconstruction are
    // still there when the upward pass starts.
    if (analysis.stateCost.size() != internalCells || analysis.stateMark.size() != cells ||
        analysis.kindCount.size() != nodes) {
        assignWithHugePages(analysis.stateCost, internalCells, 0.0);
        assignWithHugePages(analysis.stateMark, cells, static_cast<signed char>(-1));
        analysis.kindCount.assign(nodes, std::array<int, 6>{});
        analysis.nodeState.assign(nodes, -1);
    }
}

namespace {

// Assigning an empty list would keep the room; a swap with a new table gives it back.
template <typename T>
void giveBack(std::vector<T>& table) {
    std::vector<T>().swap(table);
}

} // namespace

// Emptying finiteCosts is what makes preparePairTable rebuild when records are not kept, since an
// empty pairTable then counts as fitting. That rebuild also resets the chosen costs and changes.
void releasePairRecords(TimingAnalysis& analysis) {
    giveBack(analysis.pairTable);
    giveBack(analysis.finiteCosts);
}

// kindCount, nodeState and branchChange stay readable. keepsDistances is not changed, so new
// searches must run before any repricing.
void releasePairAndStateTables(TimingAnalysis& analysis) {
    giveBack(analysis.pairTable);
    giveBack(analysis.chosenCosts);
    giveBack(analysis.chosenChanges);
    giveBack(analysis.finiteCosts);
    giveBack(analysis.offsetStretchDistance);
    giveBack(analysis.onsetStretchDistance);
    giveBack(analysis.doubleStretchDistance);
    giveBack(analysis.stateCost);
    giveBack(analysis.stateMark);
}

} // namespace vorlan
