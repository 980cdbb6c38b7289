#include "timing/change_choice.h"
#include "timing/cost_repair.h"
#include "timing/pair_comparison.h"
#include "timing/timing_run.h"
#include "timing/timing_searches.h"

#include "timing_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

namespace vorlan {
namespace {

using testing::makePlantedData;
using testing::makeTree;
using testing::OntogenyWindow;
using testing::PlantedData;

constexpr int kSpecimensPerSpecies = 200;

struct PlantedCase {
    const char* name;
    const char* tree;
    std::vector<OntogenyWindow> windows; // developmental times; the full ontogeny is 0 .. 8
    int changedNode;
    std::array<int, 2> change; // onset, offset
};

const PlantedCase kPlantedCases[] = {
    {"earlier offset", "((0,1),(2,3))", {{0, 8}, {0, 8}, {0, 8}, {0, 6}}, 3, {0, -2}},
    {"later onset", "((0,1),(2,3))", {{0, 8}, {2, 8}, {0, 8}, {0, 8}}, 1, {2, 0}},
    {"later offset", "((0,1),(2,3))", {{0, 6}, {0, 6}, {0, 8}, {0, 6}}, 2, {0, 2}},
    {"earlier onset", "((0,1),(2,3))", {{1, 8}, {1, 8}, {1, 8}, {0, 8}}, 3, {-1, 0}},
    {"both ends", "((0,1),(2,3))", {{2, 6}, {0, 8}, {0, 8}, {0, 8}}, 0, {2, -2}},
    // Shared by the two species of (3,4), node 8: coded on its branch.
    {"shared offset", "((0,1),(2,(3,4)))", {{0, 8}, {0, 8}, {0, 8}, {0, 5}, {0, 5}}, 8, {0, -3}},
};

// Penalty factor, and whether only the first and the last stages are compared.
class PlantedChange : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(PlantedChange, IsRecoveredOnItsBranch) {
    for (const PlantedCase& c : kPlantedCases) {
        SCOPED_TRACE(c.name);
        const PlantedData planted = makePlantedData(c.windows, kSpecimensPerSpecies);
        const Tree tree = makeTree(c.tree);
        RunSettings settings;
        settings.penaltyFactor = std::get<0>(GetParam());
        settings.endpointsOnly = std::get<1>(GetParam());
        TimingAnalysis analysis;
        runTimingSearches(analysis, planted.data, planted.stages, tree, settings);
        reconstructTimingChanges(analysis, tree);

        BranchChanges expected(static_cast<std::size_t>(tree.nodeCount), {0, 0});
        expected[static_cast<std::size_t>(c.changedNode)] = c.change;
        EXPECT_EQ(analysis.branchChange, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(PenaltyFactors, PlantedChange,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Bool()));

// The decay analysis reruns one analysis with growing penalties and resampling replicates run on
// copies: a rerun must give what a fresh analysis gives.
TEST(TimingRun, RerunOnTheSameAnalysisMatchesAFreshOne) {
    const PlantedCase& c = kPlantedCases[5];
    const PlantedData planted = makePlantedData(c.windows, kSpecimensPerSpecies);
    const Tree tree = makeTree(c.tree);
    RunSettings settings;
    settings.penaltyFactor = 1;

    TimingAnalysis fresh;
    runTimingSearches(fresh, planted.data, planted.stages, tree, settings);
    reconstructTimingChanges(fresh, tree);

    TimingAnalysis reused;
    settings.penaltyFactor = 5;
    runTimingSearches(reused, planted.data, planted.stages, tree, settings);
    reconstructTimingChanges(reused, tree);
    reused.stepPenalty = fresh.stepPenalty;
    searchAndChooseChanges(reused, planted.data, planted.stages, false);
    BranchChanges changes;
    reconstructTimingChanges(reused, tree, changes);

    EXPECT_EQ(changes, fresh.branchChange);
    EXPECT_EQ(reused.timingTreeLength, fresh.timingTreeLength);
    EXPECT_EQ(reused.chosenCosts, fresh.chosenCosts);
    for (std::size_t p = 0; p < fresh.pairTable.size(); ++p) {
        EXPECT_EQ(reused.pairTable[p].chosenKind, fresh.pairTable[p].chosenKind);
        EXPECT_EQ(reused.pairTable[p].bestOffsetStretchCost, fresh.pairTable[p].bestOffsetStretchCost);
        EXPECT_EQ(reused.pairTable[p].bestOnsetStretchCost, fresh.pairTable[p].bestOnsetStretchCost);
        EXPECT_EQ(reused.pairTable[p].bestDoubleStretchCost, fresh.pairTable[p].bestDoubleStretchCost);
    }
}

// A run that prices the pairs only once chooses each pair's change as the pair is priced and keeps
// no records: on one thread and on several, with many blocks of species, the choices, their
// finiteness and the changes on the tree are those chosen from the records.
TEST(TimingRun, ChoosingAsPairsArePricedMatchesChoosingFromTheRecords) {
    const PlantedData planted =
        makePlantedData({{0, 8}, {2, 8}, {0, 6}, {1, 7}, {0, 5}, {3, 8}, {0, 8}}, kSpecimensPerSpecies);
    const Tree tree = makeTree("(((0,1),(2,3)),((4,5),6))");
    RunSettings settings;
    settings.penaltyFactor = 1;
    TimingAnalysis records;
    runTimingSearches(records, planted.data, planted.stages, tree, settings);
    reconstructTimingChanges(records, tree);
    std::set<int> kinds;
    for (const ChosenChange& change : records.chosenChanges) {
        kinds.insert(static_cast<int>(change.kind));
    }
    ASSERT_EQ(kinds.size(), 4U); // as is and the three searched kinds
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        TimingAnalysis choices;
        choices.keepsPairRecords = false;
        choices.threadCount = threads;
        setUpTimingAnalysis(choices, planted.data, planted.stages, settings);
        compareAllPairsAsIs(choices, planted.stages, planted.data.dimensionCount, false);
        runTransformations(choices, planted.data, planted.stages, false, 2);
        requireFiniteComparisons(choices, planted.data);
        chooseChanges(choices);
        repairTriangles(choices);
        choices.rootSideNode = chooseRootSide(tree);
        reconstructTimingChanges(choices, tree);
        EXPECT_TRUE(choices.pairTable.empty());
        EXPECT_EQ(choices.chosenCosts, records.chosenCosts);
        EXPECT_EQ(choices.finiteCosts, records.finiteCosts);
        for (std::size_t p = 0; p < records.chosenChanges.size(); ++p) {
            EXPECT_EQ(choices.chosenChanges[p].kind, records.chosenChanges[p].kind) << p;
            EXPECT_EQ(choices.chosenChanges[p].position, records.chosenChanges[p].position) << p;
        }
        EXPECT_EQ(choices.branchChange, records.branchChange);
        EXPECT_EQ(choices.timingTreeLength, records.timingTreeLength);
    }
}

TEST(TimingRun, OriginalFrameCodesNoChange) {
    const PlantedCase& c = kPlantedCases[0];
    const PlantedData planted = makePlantedData(c.windows, kSpecimensPerSpecies);
    const Tree tree = makeTree(c.tree);
    RunSettings settings;
    settings.penaltyFactor = kOriginalFrame;
    TimingAnalysis analysis;
    runTimingSearches(analysis, planted.data, planted.stages, tree, settings);
    reconstructTimingChanges(analysis, tree);
    EXPECT_EQ(analysis.branchChange, BranchChanges(static_cast<std::size_t>(tree.nodeCount), {0, 0}));
    EXPECT_EQ(analysis.savedStepPenalty, analysis.stepPenalty);
    EXPECT_GT(analysis.stepPenalty, 0.0);
}

// A species without configurations between ages 4 and 6: changes that leave a category there
// empty cannot be built, and the cost of the opposite change in the other order stays its own.
TEST(TimingSearches, AVariantWithAnEmptyCategoryIsInvalid) {
    PlantedData planted = makePlantedData({{0, 8}, {0, 8}}, kSpecimensPerSpecies);
    std::vector<int>& gapped = planted.data.species[1].specimenIndex;
    std::erase_if(gapped, [&](int index) {
        const double age = planted.data.specimens[static_cast<std::size_t>(index)].age;
        return age > 4.0 && age < 6.0;
    });
    TimingAnalysis analysis;
    analysis.keepsDistances = true;
    preparePairTable(analysis, 2, kAnalysisStageCount);
    runTransformations(analysis, planted.data, planted.stages, false);

    // Offset changes -4, -3, -2, -1, 1, 2, 3: under -4 and -2 a category lies inside the gap.
    const double* gappedCompared = analysis.variantDistances(ChangeKind::OffsetStretch, 0, 1);
    const double* gappedReference = analysis.variantDistances(ChangeKind::OffsetStretch, 1, 0);
    EXPECT_EQ(gappedCompared[0], kInvalidVariant);
    EXPECT_EQ(gappedCompared[2], kInvalidVariant);
    EXPECT_GT(gappedCompared[1], 0.0);
    EXPECT_GT(gappedReference[5], 0.0); // +2 against the gapped reference keeps its own distance
    EXPECT_NE(analysis.pair(0, 1).bestOffsetStretch, 0);
    EXPECT_NE(analysis.pair(0, 1).bestOffsetStretch, 2);
}

} // namespace
} // namespace vorlan
