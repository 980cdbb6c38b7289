#include "timing/timing_analysis.h"

#include <stdexcept>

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
    default:
        return heldDouble;
    }
}

double TimingAnalysis::variantCost(ChangeKind kind, int reference, int compared, int position) const {
    const int slot = held(kind).slot[static_cast<std::size_t>(position)];
    return slot < 0 ? kInvalidVariant : variantCosts(kind, reference, compared)[slot];
}

double& TimingAnalysis::variantCostAt(ChangeKind kind, int reference, int compared, int position) {
    const int slot = held(kind).slot.at(static_cast<std::size_t>(position));
    if (slot < 0) {
        throw std::out_of_range("a variant that cannot be built has no cell");
    }
    return variantCosts(kind, reference, compared)[slot];
}

double* TimingAnalysis::variantCosts(ChangeKind kind, int reference, int compared) {
    const TimingAnalysis& self = *this;
    return const_cast<double*>(self.variantCosts(kind, reference, compared));
}

const double* TimingAnalysis::variantCosts(ChangeKind kind, int reference, int compared) const {
    const std::size_t offset = pairIndex(reference, compared) * listLength(*this, kind);
    switch (kind) {
    case ChangeKind::OffsetStretch:
        return offsetStretchCost.data() + offset;
    case ChangeKind::OnsetStretch:
        return onsetStretchCost.data() + offset;
    default:
        return doubleStretchCost.data() + offset;
    }
}

double* TimingAnalysis::variantDistances(ChangeKind kind, int reference, int compared) {
    const TimingAnalysis& self = *this;
    return const_cast<double*>(self.variantDistances(kind, reference, compared));
}

const double* TimingAnalysis::variantDistances(ChangeKind kind, int reference, int compared) const {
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
    if (analysis.speciesCount == speciesCount && analysis.stageCount == stageCount &&
        !analysis.pairTable.empty()) {
        prepareDistanceTables(analysis);
        return;
    }
    analysis.speciesCount = speciesCount;
    analysis.stageCount = stageCount;
    analysis.changes = buildChangeLists(stageCount);
    const ChangeLists& lists = analysis.changes;
    analysis.heldOffset = holdVariants(lists.offsetChanges.size(), [](std::size_t) { return true; });
    analysis.heldOnset = holdVariants(lists.onsetChanges.size(), [](std::size_t) { return true; });
    analysis.heldDouble = holdVariants(lists.doubleOnset.size(), [&](std::size_t p) {
        return p == 0 || isValidDoubleChange(lists.doubleOnset[p], lists.doubleOffset[p], stageCount);
    });
    const std::size_t pairs = static_cast<std::size_t>(speciesCount) * static_cast<std::size_t>(speciesCount);
    analysis.pairTable.assign(pairs, PairComparison{});
    analysis.offsetStretchCost.assign(pairs * listLength(analysis, ChangeKind::OffsetStretch), 0.0);
    analysis.onsetStretchCost.assign(pairs * listLength(analysis, ChangeKind::OnsetStretch), 0.0);
    analysis.doubleStretchCost.assign(pairs * listLength(analysis, ChangeKind::DoubleStretch), 0.0);
    analysis.offsetStretchDistance.clear();
    analysis.onsetStretchDistance.clear();
    analysis.doubleStretchDistance.clear();
    prepareDistanceTables(analysis);
}

void prepareDistanceTables(TimingAnalysis& analysis) {
    if (!analysis.keepsDistances ||
        analysis.doubleStretchDistance.size() == analysis.doubleStretchCost.size()) {
        return;
    }
    analysis.offsetStretchDistance.assign(analysis.offsetStretchCost.size(), 0.0);
    analysis.onsetStretchDistance.assign(analysis.onsetStretchCost.size(), 0.0);
    analysis.doubleStretchDistance.assign(analysis.doubleStretchCost.size(), 0.0);
}

void prepareTreeTables(TimingAnalysis& analysis, int nodeCount) {
    const std::size_t nodes = static_cast<std::size_t>(nodeCount);
    const std::size_t cells = nodes * static_cast<std::size_t>(analysis.speciesCount);
    if (analysis.stateCost.size() != cells || analysis.kindCount.size() != nodes) {
        analysis.stateCost.assign(cells, 0.0);
        analysis.stateMark.assign(cells, -1);
        analysis.kindCount.assign(nodes, std::array<int, 6>{});
        analysis.nodeState.assign(nodes, -1);
    }
}

} // namespace vorlan
