#include "support/decay_analysis.h"

#include "stages/ontogeny_preparation.h"
#include "stages/stages_test_data.h"
#include "timing/pair_comparison.h"
#include "timing/timing_run.h"
#include "timing/timing_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan {
namespace {

using testing::makeTree;
using KindCounts = std::vector<std::array<int, 6>>;

// ((0,1),(2,3)): root 4, node 5 above 0 and 1, node 6 above 2 and 3.
const char* const kFourSpecies = "((0,1),(2,3))";

KindCounts unambiguous(const Tree& tree) {
    return KindCounts(static_cast<std::size_t>(tree.nodeCount), {1, 0, 0, 0, 0, 1});
}

// A rerun that plays a script: the branch changes of step f are script[f - 1] (the last one
// again after the script ends), and every penalty asked for is kept.
struct ScriptedRerun {
    std::vector<BranchChanges> script;
    std::vector<double> penalties;

    DecayStep step() {
        return [this](double stepPenalty) {
            penalties.push_back(stepPenalty);
            return script[std::min(penalties.size(), script.size()) - 1];
        };
    }
};

SupportValues decayOf(const Tree& tree, const BranchChanges& main, const KindCounts& kinds,
                      ScriptedRerun& rerun, bool factorZero = true) {
    ProgressLine silent(nullptr, "", 0);
    return computeDecayValues(tree, main, kinds, 1.0, factorZero, rerun.step(), silent);
}

TEST(DecayValues, AMainResultWithoutChangesStopsAfterOneStep) {
    const Tree tree = makeTree(kFourSpecies);
    const BranchChanges none(7, {0, 0});
    ScriptedRerun rerun{{none}, {}};
    EXPECT_EQ(decayOf(tree, none, unambiguous(tree), rerun), SupportValues(7, {0.0, 0.0}));
    EXPECT_EQ(rerun.penalties.size(), 1u);
}

// Terminal 1 loses its offset change at the first step, node 6 its onset change at the third;
// terminal 3's onset change and the unchanged ends are not touched.
TEST(DecayValues, EachChangeRecordsTheStepAtWhichItVanishes) {
    const Tree tree = makeTree(kFourSpecies);
    const BranchChanges main = {{0, 0}, {0, 2}, {0, 0}, {-1, 0}, {0, 0}, {0, 0}, {1, 0}};
    BranchChanges step1 = main;
    step1[1] = {0, 0};
    BranchChanges step3 = step1;
    step3[6] = {0, 0};
    BranchChanges step4 = step3;
    step4[3] = {-1, 1}; // an offset appearing where there was none is not a decay value
    ScriptedRerun rerun{{step1, step1, step3, step3, step4}, {}};

    const SupportValues values = decayOf(tree, main, unambiguous(tree), rerun);
    EXPECT_EQ(values[1], (std::array<double, 2>{0.0, 1 * 0.2}));
    EXPECT_EQ(values[6], (std::array<double, 2>{3 * 0.2, 0.0}));
    EXPECT_EQ(values[3], (std::array<double, 2>{kDecayNotVanished, 0.0}));
    EXPECT_EQ(values[0], (std::array<double, 2>{0.0, 0.0}));
    EXPECT_EQ(rerun.penalties.size(), static_cast<std::size_t>(kMaxDecaySteps))
        << "terminal 3 never loses it";
}

TEST(DecayValues, StopAtTheFirstStepWithoutAChangeLeftBelowTheRoot) {
    const Tree tree = makeTree(kFourSpecies);
    BranchChanges main(7, {0, 0});
    main[2] = {0, -2};
    main[4] = {1, 1}; // the root's entry gathers pushed changes; it takes no part
    BranchChanges vanished(7, {0, 0});
    vanished[4] = {1, 1};
    ScriptedRerun rerun{{main, vanished}, {}};
    const SupportValues values = decayOf(tree, main, unambiguous(tree), rerun);
    EXPECT_EQ(rerun.penalties.size(), 2u);
    EXPECT_EQ(values[2][kOffsetSide], 2 * 0.2);
}

// A branch whose kind of change was ambiguous in the main result gets 0.0 at both ends unless it
// hangs from the root; the root's children follow the ordinary rule.
TEST(DecayValues, AmbiguousBranchesBelowTheRootsChildrenGetZero) {
    const Tree tree = makeTree(kFourSpecies);
    const BranchChanges main = {{2, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, -1}, {0, 0}};
    KindCounts kinds = unambiguous(tree);
    kinds[0][kAmbiguityEntry] = 2; // terminal 0, below node 5
    kinds[5][kAmbiguityEntry] = 3; // node 5, a child of the root
    ScriptedRerun rerun{{main, BranchChanges(7, {0, 0})}, {}};
    const SupportValues values = decayOf(tree, main, kinds, rerun);
    EXPECT_EQ(values[0], (std::array<double, 2>{0.0, 0.0}));
    EXPECT_EQ(values[5], (std::array<double, 2>{0.0, 2 * 0.2}));
}

TEST(DecayValues, PenaltiesGrowFromTheStartPenalty) {
    const Tree tree = makeTree(kFourSpecies);
    BranchChanges main(7, {0, 0});
    main[0] = {1, 0};
    ScriptedRerun zero{{main}, {}};
    decayOf(tree, main, unambiguous(tree), zero, true);
    EXPECT_EQ(std::vector<double>(zero.penalties.begin(), zero.penalties.begin() + 5),
              (std::vector<double>{1.0, 2.0, 6.0, 24.0, 96.0 + 24.0}));
    ScriptedRerun other{{main}, {}};
    decayOf(tree, main, unambiguous(tree), other, false);
    EXPECT_EQ(std::vector<double>(other.penalties.begin(), other.penalties.begin() + 4),
              (std::vector<double>{2.0, 6.0, 24.0, 120.0}));
}

// Generated ontogenies with noise, gaps and shared ages; trees of six species.
struct GeneratedCase {
    unsigned seed;
    const char* tree;
    int penaltyFactor;
    bool endpointsOnly;
};

const GeneratedCase kGeneratedCases[] = {
    {3u, "((0,1),((2,3),(4,5)))", 0, false}, {11u, "(0,(1,(2,(3,(4,5)))))", 0, false},
    {5u, "(((0,1),2),((3,4),5))", 1, false}, {7u, "((0,(1,2)),(3,(4,5)))", 3, true},
    {23u, "((0,5),((1,4),(2,3)))", 0, true},
};

struct PreparedCase {
    Dataset data;
    StageModel stages;
    Tree tree;
    RunSettings settings;
    TimingAnalysis main;
    KindCounts kinds;
};

PreparedCase prepare(const GeneratedCase& c) {
    PreparedCase p;
    p.data = testing::generateOntogenies(6, c.seed);
    p.tree = makeTree(c.tree);
    p.settings.penaltyFactor = c.penaltyFactor;
    p.settings.endpointsOnly = c.endpointsOnly;
    p.settings.decay = true; // as in a run with -y, the main analysis keeps its distances
    std::ostringstream console;
    prepareOntogenies(p.data, p.stages, p.settings, console);
    runTimingSearches(p.main, p.data, p.stages, p.tree, p.settings);
    reconstructTimingChanges(p.main, p.tree);
    p.kinds = p.main.kindCount;
    return p;
}

// The full timing analysis rerun from the data with the given penalty, as every decay step once did.
DecayStep fullRerun(const PreparedCase& p, std::vector<TimingAnalysis>* analyses = nullptr) {
    return [&p, analyses](double stepPenalty) {
        TimingAnalysis analysis = p.main;
        analysis.stepPenalty = stepPenalty;
        searchAndChooseChanges(analysis, p.data, p.stages, p.settings.endpointsOnly);
        BranchChanges changes;
        reconstructTimingChanges(analysis, p.tree, changes);
        if (analyses != nullptr) {
            analyses->push_back(analysis);
        }
        return changes;
    };
}

void expectSameAnalysis(const TimingAnalysis& reused, const TimingAnalysis& full) {
    EXPECT_EQ(reused.offsetStretchDistance, full.offsetStretchDistance);
    EXPECT_EQ(reused.onsetStretchDistance, full.onsetStretchDistance);
    EXPECT_EQ(reused.doubleStretchDistance, full.doubleStretchDistance);
    EXPECT_EQ(reused.chosenCosts, full.chosenCosts);
    for (std::size_t p = 0; p < full.pairTable.size(); ++p) {
        const PairComparison& a = reused.pairTable[p];
        const PairComparison& b = full.pairTable[p];
        ASSERT_EQ(a.asIsDistance, b.asIsDistance) << p;
        ASSERT_EQ(std::tie(a.bestOffsetStretchCost, a.bestOnsetStretchCost, a.bestDoubleStretchCost),
                  std::tie(b.bestOffsetStretchCost, b.bestOnsetStretchCost, b.bestDoubleStretchCost))
            << p;
        ASSERT_EQ(std::tie(a.bestOffsetStretch, a.bestOnsetStretch, a.bestDoubleStretch, a.chosenKind),
                  std::tie(b.bestOffsetStretch, b.bestOnsetStretch, b.bestDoubleStretch, b.chosenKind))
            << p;
    }
    EXPECT_EQ(reused.stateCost, full.stateCost);
    EXPECT_EQ(reused.stateMark, full.stateMark);
    EXPECT_EQ(reused.kindCount, full.kindCount);
    EXPECT_EQ(reused.nodeState, full.nodeState);
}

// Repricing the distances measured once gives, at every penalty of the decay steps, the tables
// and branch changes of a full rerun, and so the same decay values.
TEST(DecayReuse, MatchesFullRerunsOnGeneratedData) {
    for (const GeneratedCase& c : kGeneratedCases) {
        SCOPED_TRACE(::testing::Message() << "seed " << c.seed << " factor " << c.penaltyFactor);
        const PreparedCase p = prepare(c);
        const double start = decayStartPenalty(p.main, p.stages, p.data.dimensionCount, p.settings);
        ASSERT_GT(start, 0.0);

        TimingAnalysis reused = p.main;
        std::vector<TimingAnalysis> full;
        const DecayStep rerun = fullRerun(p, &full);
        double P = start;
        for (int f = 1; f <= 8; ++f) {
            P = P + (f - 1) * P;
            reused.stepPenalty = P;
            repriceAndChooseChanges(reused);
            BranchChanges changes;
            reconstructTimingChanges(reused, p.tree, changes);
            EXPECT_EQ(changes, rerun(P)) << "step " << f;
            expectSameAnalysis(reused, full.back());
        }

        ProgressLine silent(nullptr, "", 0);
        const SupportValues expected = computeDecayValues(p.tree, p.main.branchChange, p.kinds, start,
                                                          c.penaltyFactor == 0, fullRerun(p), silent);
        EXPECT_EQ(
            runDecayAnalysis(p.main, p.stages, p.data.dimensionCount, p.tree, p.kinds, p.settings, silent),
            expected);
        EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](const std::array<double, 2>& v) {
            return v[0] > 0.0 || v[1] > 0.0;
        })) << "the case should have changes that vanish";
    }
}

TEST(DecayValues, FactorZeroStartsFromTheFactorOnePenaltyAndLeavesTheRunAsItWas) {
    const PreparedCase p = prepare(kGeneratedCases[0]);
    ASSERT_EQ(p.settings.penaltyFactor, 0);
    ASSERT_EQ(p.main.stepPenalty, 0.0);
    const double factorOne = computeStepPenalty(p.stages, p.data.dimensionCount, 1, false);
    EXPECT_GT(factorOne, 0.0);
    EXPECT_EQ(decayStartPenalty(p.main, p.stages, p.data.dimensionCount, p.settings), factorOne);

    RunSettings settings = p.settings;
    settings.penaltyFactor = 2;
    TimingAnalysis withFactor = p.main;
    withFactor.stepPenalty = 0.125;
    EXPECT_EQ(decayStartPenalty(withFactor, p.stages, p.data.dimensionCount, settings), 0.125);

    const TimingAnalysis before = p.main;
    ProgressLine silent(nullptr, "", 0);
    runDecayAnalysis(p.main, p.stages, p.data.dimensionCount, p.tree, p.kinds, p.settings, silent);
    EXPECT_EQ(p.main.stepPenalty, before.stepPenalty);
    EXPECT_EQ(p.main.savedStepPenalty, before.savedStepPenalty);
    EXPECT_EQ(p.main.branchChange, before.branchChange);
    EXPECT_EQ(p.settings.penaltyFactor, 0);
}

} // namespace
} // namespace vorlan
