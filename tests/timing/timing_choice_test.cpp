#include "timing/change_choice.h"
#include "timing/timing_searches.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlan {
namespace {

constexpr int K = 8;

TimingAnalysis emptyAnalysis(int speciesCount) {
    TimingAnalysis analysis;
    preparePairTable(analysis, speciesCount, K);
    return analysis;
}

void setCosts(TimingAnalysis& analysis, ChangeKind kind, int reference, int compared,
              const std::vector<double>& costs) {
    for (std::size_t p = 0; p < costs.size(); ++p) {
        analysis.variantCostAt(kind, reference, compared, static_cast<int>(p)) = costs[p];
    }
}

std::vector<double> costsOf(const TimingAnalysis& analysis, ChangeKind kind, int reference, int compared,
                            std::size_t count) {
    std::vector<double> costs;
    for (std::size_t p = 0; p < count; ++p) {
        costs.push_back(analysis.variantCost(kind, reference, compared, static_cast<int>(p)));
    }
    return costs;
}

TEST(Symmetry, AveragesOppositeChangesOfTheTwoOrders) {
    TimingAnalysis analysis = emptyAnalysis(2);
    // Offset changes -4, -3, -2, -1, 1, 2, 3.
    setCosts(analysis, ChangeKind::OffsetStretch, 0, 1, {1, 2, 3, 4, 5, 6, 7});
    setCosts(analysis, ChangeKind::OffsetStretch, 1, 0, {10, 20, 30, 40, 50, 60, 70});
    symmetriseVariantCosts(analysis, ChangeKind::OffsetStretch);
    // -4 keeps its own cost in both orders; -3 in [0][1] pairs with +3 in [1][0], and so on.
    EXPECT_EQ(costsOf(analysis, ChangeKind::OffsetStretch, 0, 1, 7),
              (std::vector<double>{1, 36, 31.5, 27, 22.5, 18, 13.5}));
    EXPECT_EQ(costsOf(analysis, ChangeKind::OffsetStretch, 1, 0, 7),
              (std::vector<double>{10, 13.5, 18, 22.5, 27, 31.5, 36}));
}

TEST(Symmetry, DoubleCostsAreAveragedOnlyWhenBothArePositive) {
    TimingAnalysis analysis = emptyAnalysis(2);
    const std::vector<int> mirror =
        mirrorPositions(analysis.changes.doubleOnset, analysis.changes.doubleOffset);
    auto positionOf = [&](int a, int b) {
        for (std::size_t p = 0; p < analysis.changes.doubleOnset.size(); ++p) {
            if (analysis.changes.doubleOnset[p] == a && analysis.changes.doubleOffset[p] == b) {
                return p;
            }
        }
        return std::size_t{0};
    };
    auto forward = [&](std::size_t p) -> double& {
        return analysis.variantCostAt(ChangeKind::DoubleStretch, 0, 1, static_cast<int>(p));
    };
    auto backward = [&](std::size_t p) -> double& {
        return analysis.variantCostAt(ChangeKind::DoubleStretch, 1, 0, static_cast<int>(p));
    };
    const std::size_t both = positionOf(-2, 1), bothMirror = positionOf(2, -1);
    const std::size_t zero = positionOf(-1, 2), zeroMirror = positionOf(1, -2);
    // A variant that could not be built, against a mirror that could.
    const std::size_t invalid = positionOf(-3, -1), invalidMirror = positionOf(3, 1);
    ASSERT_EQ(static_cast<std::size_t>(mirror[both]), bothMirror);
    forward(both) = 2.0;
    backward(bothMirror) = 4.0;
    forward(zero) = 0.0;
    backward(zeroMirror) = 4.0;
    forward(invalid) = kInvalidVariant;
    backward(invalidMirror) = 4.0;
    symmetriseVariantCosts(analysis, ChangeKind::DoubleStretch);
    EXPECT_EQ(forward(both), 3.0);
    EXPECT_EQ(backward(bothMirror), 3.0);
    EXPECT_EQ(forward(zero), 0.0);
    EXPECT_EQ(backward(zeroMirror), 4.0);
    EXPECT_EQ(forward(invalid), kInvalidVariant);
    EXPECT_EQ(backward(invalidMirror), 4.0);
    // Pairs that are never a valid double stretch have no cell and read as invalid in both orders.
    EXPECT_EQ(analysis.variantCost(ChangeKind::DoubleStretch, 0, 1, static_cast<int>(positionOf(4, 1))),
              kInvalidVariant);
    EXPECT_EQ(analysis.variantCost(ChangeKind::DoubleStretch, 1, 0, static_cast<int>(positionOf(-4, -1))),
              kInvalidVariant);
}

TEST(BestVariant, FirstOfTheCheapestBuildableOrPositionZeroWhenNone) {
    const struct {
        std::vector<double> costs;
        int best;
        double firstCostAfter;
    } cases[] = {
        {{5, 2, 3, 2, 9, 9, 9}, 1, 5},
        {{kInvalidVariant, 4, 1, 1, 9, 9, 9}, 2, kInvalidVariant},
        {{kInvalidVariant, kInvalidVariant, kInvalidVariant, kInvalidVariant, kInvalidVariant,
          kInvalidVariant, kInvalidVariant},
         0,
         kNoValidVariant},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.best);
        TimingAnalysis analysis = emptyAnalysis(2);
        setCosts(analysis, ChangeKind::OnsetStretch, 0, 1, c.costs);
        pickBestVariants(analysis, ChangeKind::OnsetStretch);
        EXPECT_EQ(analysis.pair(0, 1).bestOnsetStretch, c.best);
        EXPECT_EQ(analysis.variantCosts(ChangeKind::OnsetStretch, 0, 1)[0], c.firstCostAfter);
        EXPECT_EQ(bestVariantCost(analysis, ChangeKind::OnsetStretch, 0, 1),
                  c.best == 0 && c.firstCostAfter == kNoValidVariant ? kNoValidVariant : c.costs[c.best]);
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
        analysis.variantCosts(ChangeKind::OffsetStretch, 1, 0)[0] = c.offset;
        analysis.variantCosts(ChangeKind::OnsetStretch, 1, 0)[0] = c.onset;
        analysis.variantCosts(ChangeKind::DoubleStretch, 1, 0)[0] = c.twoEnds;
        chooseChanges(analysis);
        EXPECT_EQ(analysis.pair(1, 0).chosenKind, c.kind);
        EXPECT_EQ(analysis.pair(1, 0).chosenCost, c.cost);
        EXPECT_EQ(analysis.pair(1, 1).chosenKind, ChangeKind::AsIs);
        EXPECT_EQ(analysis.pair(1, 1).chosenCost, 0.0);
    }
}

} // namespace
} // namespace vorlan
