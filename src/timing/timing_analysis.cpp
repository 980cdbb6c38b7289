#include "timing/timing_analysis.h"

namespace vorlan {

namespace {

std::size_t listLength(const TimingAnalysis& analysis, ChangeKind kind) {
    switch (kind) {
    case ChangeKind::OffsetStretch:
        return analysis.changes.offsetChanges.size();
    case ChangeKind::OnsetStretch:
        return analysis.changes.onsetChanges.size();
    default:
        return analysis.changes.doubleOnset.size();
    }
}

} // namespace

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
        return;
    }
    analysis.speciesCount = speciesCount;
    analysis.stageCount = stageCount;
    analysis.changes = buildChangeLists(stageCount);
    const std::size_t pairs = static_cast<std::size_t>(speciesCount) * static_cast<std::size_t>(speciesCount);
    analysis.pairTable.assign(pairs, PairComparison{});
    analysis.offsetStretchCost.assign(pairs * analysis.changes.offsetChanges.size(), 0.0);
    analysis.onsetStretchCost.assign(pairs * analysis.changes.onsetChanges.size(), 0.0);
    analysis.doubleStretchCost.assign(pairs * analysis.changes.doubleOnset.size(), 0.0);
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
