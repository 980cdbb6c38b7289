#include "timing/change_choice.h"
#include "timing/pair_comparison.h"
#include "timing/timing_searches.h"

#include "core/errors.h"
#include "core/table_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace vorlan {
namespace {

constexpr int K = 8;

TimingAnalysis emptyAnalysis(int speciesCount) {
    TimingAnalysis analysis;
    preparePairTable(analysis, speciesCount, K);
    return analysis;
}

// The costs of one pair in both orders, a cost per variant of the row, all 0 but for `kind`'s.
struct PairCosts {
    VariantRow variants;
    std::vector<double> forward;
    std::vector<double> backward;

    PairCosts(const TimingAnalysis& analysis)
        : variants(variantRow(analysis)), forward(at(variants.size()), 0.0),
          backward(at(variants.size()), 0.0) {}

    double& cell(std::vector<double>& costs, ChangeKind kind, int slot) {
        const int first = variants.kindStart[kind == ChangeKind::OffsetStretch  ? 0
                                             : kind == ChangeKind::OnsetStretch ? 1
                                                                                : 2];
        return costs[at(first + slot)];
    }
    std::vector<double> of(const std::vector<double>& costs, ChangeKind kind, int count) {
        std::vector<double> result;
        for (int slot = 0; slot < count; ++slot) {
            result.push_back(cell(const_cast<std::vector<double>&>(costs), kind, slot));
        }
        return result;
    }
};

TEST(Symmetry, AveragesOppositeChangesOfTheTwoOrders) {
    const TimingAnalysis analysis = emptyAnalysis(2);
    PairCosts pair(analysis);
    // Offset changes -4, -3, -2, -1, 1, 2, 3.
    for (int slot = 0; slot < 7; ++slot) {
        pair.cell(pair.forward, ChangeKind::OffsetStretch, slot) = slot + 1;
        pair.cell(pair.backward, ChangeKind::OffsetStretch, slot) = 10 * (slot + 1);
    }
    symmetriseVariantCosts(pair.variants, pair.forward.data(), pair.backward.data());
    // -4 keeps its own cost in both orders; -3 in [0][1] pairs with +3 in [1][0], and so on.
    EXPECT_EQ(pair.of(pair.forward, ChangeKind::OffsetStretch, 7),
              (std::vector<double>{1, 36, 31.5, 27, 22.5, 18, 13.5}));
    EXPECT_EQ(pair.of(pair.backward, ChangeKind::OffsetStretch, 7),
              (std::vector<double>{10, 13.5, 18, 22.5, 27, 31.5, 36}));
}

TEST(Symmetry, DoubleCostsAreAveragedOnlyWhenBothArePositive) {
    const TimingAnalysis analysis = emptyAnalysis(2);
    PairCosts pair(analysis);
    // The slot of the double change (a, b); every change used here can be built.
    auto slotOf = [&](int a, int b) {
        for (int slot = 0; slot < analysis.heldDouble.slotCount(); ++slot) {
            const auto p = at(analysis.heldDouble.positions[at(slot)]);
            if (analysis.changes.doubleOnset[p] == a && analysis.changes.doubleOffset[p] == b) {
                return slot;
            }
        }
        ADD_FAILURE() << a << "," << b << " is not held";
        return 0;
    };
    auto forward = [&](int slot) -> double& {
        return pair.cell(pair.forward, ChangeKind::DoubleStretch, slot);
    };
    auto backward = [&](int slot) -> double& {
        return pair.cell(pair.backward, ChangeKind::DoubleStretch, slot);
    };
    const int both = slotOf(-2, 1), bothMirror = slotOf(2, -1);
    const int zero = slotOf(-1, 2), zeroMirror = slotOf(1, -2);
    // A variant that could not be built, against a mirror that could.
    const int invalid = slotOf(-3, -1), invalidMirror = slotOf(3, 1);
    forward(both) = 2.0;
    backward(bothMirror) = 4.0;
    forward(zero) = 0.0;
    backward(zeroMirror) = 4.0;
    forward(invalid) = kInvalidVariant;
    backward(invalidMirror) = 4.0;
    symmetriseVariantCosts(pair.variants, pair.forward.data(), pair.backward.data());
    EXPECT_EQ(forward(both), 3.0);
    EXPECT_EQ(backward(bothMirror), 3.0);
    EXPECT_EQ(forward(zero), 0.0);
    EXPECT_EQ(backward(zeroMirror), 4.0);
    EXPECT_EQ(forward(invalid), kInvalidVariant);
    EXPECT_EQ(backward(invalidMirror), 4.0);
}

TEST(BestVariant, FirstOfTheCheapestBuildableOrPositionZeroWhenNone) {
    const struct {
        std::vector<double> costs;
        int best;
        double cost;
    } cases[] = {
        {{5, 2, 3, 2, 9, 9, 9}, 1, 2},
        {{kInvalidVariant, 4, 1, 1, 9, 9, 9}, 2, 1},
        {{kInvalidVariant, kInvalidVariant, kInvalidVariant, kInvalidVariant, kInvalidVariant,
          kInvalidVariant, kInvalidVariant},
         0,
         kNoValidVariant},
        // Costs at or above the marker of no buildable variant are never taken.
        {{kNoValidVariant, 2 * kNoValidVariant, kInvalidVariant, kNoValidVariant, kNoValidVariant,
          kNoValidVariant, kNoValidVariant},
         0,
         kNoValidVariant},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.best);
        const TimingAnalysis analysis = emptyAnalysis(2);
        const BestVariant best = pickBestVariant(analysis, ChangeKind::OnsetStretch, c.costs.data());
        EXPECT_EQ(best.position, c.best);
        EXPECT_EQ(best.cost, c.cost);
    }
}

// Pricing one pair: costs from the distances with the step penalty, symmetric between the two
// orders, the best variant of each kind in both records, and whether every cost is finite.
TEST(BestVariant, PricingAPairKeepsTheCheapestOfEachKindInBothOrders) {
    TimingAnalysis analysis = emptyAnalysis(2);
    analysis.stepPenalty = 1.0;
    PairCosts pair(analysis);
    std::fill(pair.forward.begin(), pair.forward.end(), kInvalidVariant);
    std::fill(pair.backward.begin(), pair.backward.end(), kInvalidVariant);
    // Offset -1 (slot 3) at distance 4 in [0][1]; +1 (slot 4) at distance 2 in [1][0]: both cost
    // (4 + 1 + 2 + 1) / 2 = 4 after the mean.
    pair.cell(pair.forward, ChangeKind::OffsetStretch, 3) = 4.0;
    pair.cell(pair.backward, ChangeKind::OffsetStretch, 4) = 2.0;
    // Onset +3 (slot 6) at distance 1 in [0][1] only: its mirror cannot be built, it costs 1 + 3.
    pair.cell(pair.forward, ChangeKind::OnsetStretch, 6) = 1.0;
    pricePairs(analysis, pair.variants, 0, 1, pair.forward.data(), pair.backward.data());
    const PairComparison& forward = analysis.pair(0, 1);
    const PairComparison& backward = analysis.pair(1, 0);
    EXPECT_EQ(forward.bestOffsetStretch, 3);
    EXPECT_EQ(forward.bestOffsetStretchCost, 4.0);
    EXPECT_EQ(backward.bestOffsetStretch, 4);
    EXPECT_EQ(backward.bestOffsetStretchCost, 4.0);
    EXPECT_EQ(forward.bestOnsetStretch, 6);
    EXPECT_EQ(forward.bestOnsetStretchCost, 4.0);
    EXPECT_EQ(backward.bestOnsetStretch, 0);
    EXPECT_EQ(backward.bestOnsetStretchCost, kNoValidVariant);
    EXPECT_EQ(forward.bestDoubleStretchCost, kNoValidVariant);
    EXPECT_EQ(analysis.finiteCosts, (std::vector<unsigned char>{1, 1, 1, 1}));

    // An infinite distance in [1][0] reaches [0][1] through the mean of the opposite change.
    pair = PairCosts(analysis);
    pair.cell(pair.backward, ChangeKind::DoubleStretch, 2) = std::numeric_limits<double>::infinity();
    pricePairs(analysis, pair.variants, 0, 1, pair.forward.data(), pair.backward.data());
    EXPECT_EQ(analysis.finiteCosts, (std::vector<unsigned char>{1, 0, 0, 1}));
}

// Without records the as-is distance waits in the chosen cost; the pricing chooses from it and
// takes its finiteness into the pair's flag, which the check of the comparisons then reads.
TEST(Choice, WithoutRecordsThePricedPairIsChosenAndAnInfiniteAsIsDistanceFails) {
    TimingAnalysis analysis;
    analysis.keepsPairRecords = false;
    preparePairTable(analysis, 2, K);
    EXPECT_TRUE(analysis.pairTable.empty());
    setAsIsDistance(analysis, 0, 1, std::numeric_limits<double>::infinity());
    setAsIsDistance(analysis, 1, 0, 2.0);
    PairComparison priced;
    priced.bestOffsetStretchCost = 1.0;
    priced.bestOffsetStretch = 3;
    keepPricedPair(analysis, 0, 1, priced, true);
    keepPricedPair(analysis, 1, 0, priced, true);
    EXPECT_EQ(analysis.finiteCosts, (std::vector<unsigned char>{1, 0, 1, 1}));
    EXPECT_EQ(analysis.chosenCost(1, 0), 1.0);
    EXPECT_EQ(analysis.chosenChange(1, 0).kind, ChangeKind::OffsetStretch);
    EXPECT_EQ(analysis.chosenChange(1, 0).position, 3);
    Dataset data;
    data.species.resize(2);
    data.species[0].name = "A";
    data.species[1].name = "B";
    try {
        requireFiniteComparisons(analysis, data);
        ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
        EXPECT_NE(std::string(error.what()).find("between the ontogenies of A and B is not"),
                  std::string::npos);
    }
}

TEST(Choice, SmallestCostWinsAndTheLaterKindOnATie) {
    const struct {
        double asIs, offset, onset, twoEnds;
        ChangeKind kind;
        double cost;
    } cases[] = {
        {1, 2, 3, 4, ChangeKind::AsIs, 1},
        {1, 1, 3, 4, ChangeKind::OffsetStretch, 1},
        {1, 1, 1, 4, ChangeKind::OnsetStretch, 1},
        {1, 1, 1, 1, ChangeKind::DoubleStretch, 1},
        {2, 1, 1, 3, ChangeKind::OnsetStretch, 1},
        {3, 2, 4, kNoValidVariant, ChangeKind::OffsetStretch, 2},
        // Single kinds above 1e7 never qualify; the double kind has no such limit.
        {2e7, 3e7, 4e7, 1.5e7, ChangeKind::DoubleStretch, 1.5e7},
        // Nothing qualifies: the pair is taken as is.
        {2e7, 3e7, 4e7, 5e7, ChangeKind::AsIs, 2e7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asIs << " " << c.offset << " " << c.onset << " " << c.twoEnds);
        TimingAnalysis analysis = emptyAnalysis(2);
        analysis.pair(1, 0).asIsDistance = c.asIs;
        analysis.pair(1, 0).bestOffsetStretchCost = c.offset;
        analysis.pair(1, 0).bestOnsetStretchCost = c.onset;
        analysis.pair(1, 0).bestDoubleStretchCost = c.twoEnds;
        // Distinct positions per kind: the chosen change carries the one of the chosen kind.
        analysis.pair(1, 0).bestOffsetStretch = 3;
        analysis.pair(1, 0).bestOnsetStretch = 5;
        analysis.pair(1, 0).bestDoubleStretch = 7;
        chooseChanges(analysis);
        EXPECT_EQ(analysis.pair(1, 0).chosenKind, c.kind);
        const int position[] = {0, 0, 3, 5, 7};
        EXPECT_EQ(static_cast<int>(analysis.chosenChange(1, 0).kind), static_cast<int>(c.kind));
        EXPECT_EQ(analysis.chosenChange(1, 0).position, position[static_cast<int>(c.kind)]);
        EXPECT_EQ(analysis.chosenCost(1, 0), c.cost);
        EXPECT_EQ(analysis.pair(1, 1).chosenKind, ChangeKind::AsIs);
        EXPECT_EQ(analysis.chosenCost(1, 1), 0.0);
    }
}

} // namespace
} // namespace vorlan
