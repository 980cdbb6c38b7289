/*
 * Runs the resampling over small hand-made datasets and generated ontogenies, and checks each
 * result against a second way of getting it. The subsample tests replay the random generator
 * beside the draw, and the support tests count agreement by hand or replicate by replicate. The
 * larger tests prepare a full main analysis first, because the replicates are drawn from its
 * backup and their branch changes are compared with its own. Foreground, background, one-thread,
 * three-thread and reused-workspace runs must agree exactly, so results are compared without a
 * tolerance, and generator states are compared to show that the same numbers were drawn.
 */
#include "support/resampling.h"

#include "stages/ontogeny_preparation.h"
#include "stages/stages_test_data.h"
#include "support/background_resampling.h"
#include "timing/timing_run.h"
#include "timing/timing_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vorlan {
namespace {

using testing::addSpecimen;
using testing::emptyDataset;

// Everything a resampling call needs from a finished main analysis: the backup to draw from, the
// tree and settings to repeat the analysis with, and in main the branch changes and rootSideNode
// that the replicates are measured against.
struct PreparedRun {
    Dataset data;
    StageModel stages;
    DataBackup backup;
    Tree tree;
    RunSettings settings;
    TimingAnalysis main;
};

// Takes the dataset by value and moves it in, so a caller can pass a generated one directly. The
// order is fixed: preparation fills the stages and yields the backup, the searches read those
// stages, and the reconstruction comes last because the tests read main.branchChange. The
// preparation's messages go to a local stream and are dropped.
PreparedRun prepareRun(Dataset data, const std::string& tree, bool keepSpecimens = true) {
    PreparedRun run;
    run.data = std::move(data);
    run.tree = testing::makeTree(tree);
    run.settings.penaltyFactor = 1;
    run.settings.keepSpecimens = keepSpecimens;
    std::ostringstream console;
    run.backup = prepareOntogenies(run.data, run.stages, run.settings, console);
    runTimingSearches(run.main, run.data, run.stages, run.tree, run.settings);
    reconstructTimingChanges(run.main, run.tree);
    return run;
}

// Species whose youngest and oldest specimens sit in the middle of their lists, and one species
// of a single specimen (a backup only: a run refuses such a species before resampling).
DataBackup backupWithExtremesInside() {
    Dataset data = emptyDataset(1, 2);
    // The order of the ages fixes the record numbers other tests rely on. Bufo gets records 0 to
    // 5, with its youngest (age 1) at 2 and its oldest (age 9) at 1. Hyla is record 6. Rana gets 7
    // to 10, with its youngest (0.5) at 8 and its oldest (8) at 9. Each shape holds the age as x
    // and the species' number as y.
    for (const double age : {3.0, 9.0, 1.0, 5.0, 7.0, 2.0}) {
        addSpecimen(data, "Bufo", age, {{age, 0.0, 0.0}});
    }
    addSpecimen(data, "Hyla", 4.0, {{4.0, 1.0, 0.0}});
    for (const double age : {6.0, 0.5, 8.0, 2.5}) {
        addSpecimen(data, "Rana", age, {{age, 2.0, 0.0}});
    }
    StageModel model;
    RunSettings settings;
    return interpolateDataSet(data, model, settings);
}

// Every configuration but a species' youngest and oldest costs one draw and is kept when the draw
// modulo 100 is above 30; the extremes are kept without a draw.
TEST(Subsample, DrawsOncePerConfigurationBetweenTheExtremes) {
    const DataBackup backup = backupWithExtremesInside();
    for (std::uint32_t seed : {1u, 7u, 123456u}) {
        SCOPED_TRACE(seed);
        RandomGenerator random;
        random.seed(seed);
        // Copied after seeding and before the draw, so the replay sees the same sequence from the
        // same point.
        RandomGenerator replay = random;
        const std::vector<int> kept = drawSubsample(backup, random);

        std::vector<int> expected;
        for (const Species& species : backup.data.species) {
            for (const int x : species.specimenIndex) {
                const bool extreme = x == species.minAgeSpecimen || x == species.maxAgeSpecimen;
                // The short circuit matters: replay.next() must not run for an extreme, or every
                // later draw would be shifted by one. With this backup four draws fall to Bufo,
                // none to Hyla and two to Rana. A draw ending in 30 drops its record, one ending
                // in 31 keeps it.
                if (extreme || replay.next() % 100 > 30) {
                    expected.push_back(x);
                }
            }
        }
        // Comparing whole vectors also fixes the order of the kept records: species by species,
        // and within a species as its list has them.
        EXPECT_EQ(kept, expected);
        EXPECT_EQ(random.state, replay.state) << "one draw per configuration between the extremes";
    }
}

TEST(Subsample, KeepsEverySpeciesYoungestAndOldestAndAOneSpecimenSpecies) {
    const DataBackup backup = backupWithExtremesInside();
    RandomGenerator random;
    // The generator runs on from round to round without a new seed, so the rounds test successive
    // subsamples and not one subsample 50 times. For Hyla both checks look for the same record, 6.
    for (int r = 0; r < 50; ++r) {
        const std::vector<int> kept = drawSubsample(backup, random);
        for (const Species& species : backup.data.species) {
            EXPECT_NE(std::find(kept.begin(), kept.end(), species.minAgeSpecimen), kept.end());
            EXPECT_NE(std::find(kept.begin(), kept.end(), species.maxAgeSpecimen), kept.end());
        }
    }
    // Left in its default state, so that comparing it with a new generator afterwards shows
    // whether a number was drawn.
    RandomGenerator untouched;
    Dataset single = emptyDataset(1, 2);
    addSpecimen(single, "Hyla", 4.0, {{4.0, 1.0, 0.0}});
    StageModel model;
    const DataBackup alone = interpolateDataSet(single, model, RunSettings{});
    EXPECT_EQ(drawSubsample(alone, untouched), std::vector<int>{0});
    EXPECT_EQ(untouched.state, RandomGenerator{}.state) << "no draw for a species' only specimen";
}

// The replicate's records are the kept ones in order, every species lists its own under its new
// index, and the age ranges are those of the full data (the extremes are always kept).
TEST(Subsample, ReplicateDataListsTheKeptRecordsPerSpecies) {
    const DataBackup backup = backupWithExtremesInside();
    // A valid subsample has to hold every extreme: 1 and 2 for Bufo, 6 for Hyla, 8 and 9 for Rana.
    // Records 3, 4, 5, 7 and 10 are left out, so Hyla moves from 6 to 3 and Rana's two from 8 and
    // 9 to 4 and 5.
    const std::vector<int> kept = {0, 1, 2, 6, 8, 9};
    Dataset replicate;
    buildReplicateData(backup, kept, replicate);
    EXPECT_EQ(replicate.configurationCount, 6);
    ASSERT_EQ(replicate.speciesCount(), 3);
    EXPECT_EQ(replicate.species[0].specimenIndex, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(replicate.species[1].specimenIndex, (std::vector<int>{3}));
    EXPECT_EQ(replicate.species[2].specimenIndex, (std::vector<int>{4, 5}));
    for (std::size_t j = 0; j < kept.size(); ++j) {
        const Specimen& specimen = replicate.specimens[j];
        // Position j of the replicate must hold record kept[j] of the backup. The age identifies
        // the specimen within its species, and y, the species' number, shows that the shape came
        // from the right species.
        EXPECT_EQ(specimen.age, backup.data.specimens[static_cast<std::size_t>(kept[j])].age);
        EXPECT_EQ(std::as_const(replicate).shapes[static_cast<int>(j)][0].y,
                  backup.data.shapes[kept[j]][0].y);
    }
    EXPECT_EQ(replicate.species[0].minAge, 1.0);
    EXPECT_EQ(replicate.species[0].maxAge, 9.0);
    // The extremes are given in the replicate's own numbering. Bufo's youngest keeps index 2
    // because nothing before it was dropped, while Rana's oldest, record 9 of the backup, is now
    // 5.
    EXPECT_EQ(replicate.species[0].minAgeSpecimen, 2);
    EXPECT_EQ(replicate.species[2].maxAgeSpecimen, 5);
}

TEST(Support, CountsOnlyChangedEndsWithTheSameSign) {
    const BranchChanges main = {{0, 2}, {-1, 0}, {3, -2}, {0, 0}};
    const BranchChanges replicate = {{5, 1}, {-2, -1}, {-3, 0}, {1, -1}};
    std::vector<std::array<int, 2>> count(4, {0, 0});
    // First call: entry 0 counts its second end (2 and 1) but not its first, where the main result
    // has no change although the replicate has 5. Entry 1 counts -1 against -2, and entry 2
    // nothing, since 3 and -3 differ in sign.
    countAgreement(main, replicate, count);
    // Counts add up over calls. Compared with itself, the main result adds one at each changed
    // end, which brings entry 0 to {0, 2} and entry 2 to {1, 1}.
    countAgreement(main, main, count);
    EXPECT_EQ(count, (std::vector<std::array<int, 2>>{{0, 2}, {2, 0}, {1, 1}, {0, 0}}));
}

// Generated data: every replicate a full analysis. One replicate gives 100 or 0 for every changed
// end and 0 elsewhere; the support does not depend on the number of threads; the backup and the
// generator's sequence are what the draws alone make them.
TEST(Resampling, SupportOfGeneratedReplicates) {
    for (const bool keepSpecimens : {true, false}) {
        SCOPED_TRACE(keepSpecimens ? "keep" : "replace");
        const PreparedRun run =
            prepareRun(testing::generateOntogenies(6, 5u), "(((0,1),2),((3,4),5))", keepSpecimens);
        const BranchChanges& main = run.main.branchChange;
        // Without a change in the main result every support value would be 0 and the checks below
        // would prove nothing.
        ASSERT_NE(main, BranchChanges(main.size(), {0, 0})) << "the case should have changes";
        ProgressLine silent(nullptr, "", 0);

        RunSettings one = run.settings;
        one.replicates = 1;
        RandomGenerator random;
        const SupportValues single =
            runResampling(run.backup, run.tree, one, main, run.main.rootSideNode, random, 1, silent);
        for (std::size_t v = 0; v < main.size(); ++v) {
            for (const std::size_t side : {std::size_t{0}, std::size_t{1}}) {
                const double value = single[v][side];
                EXPECT_TRUE(value == 100.0 || value == 0.0) << value;
                if (main[v][side] == 0) {
                    EXPECT_EQ(value, 0.0);
                }
            }
        }

        RunSettings several = run.settings;
        several.replicates = 7;
        // Both generators start from the same default state, so the two runs can differ only
        // through the number of threads. Seven replicates do not divide evenly among three
        // threads.
        RandomGenerator sequential;
        RandomGenerator parallel;
        const SupportValues one_thread =
            runResampling(run.backup, run.tree, several, main, run.main.rootSideNode, sequential, 1, silent);
        const SupportValues three_threads =
            runResampling(run.backup, run.tree, several, main, run.main.rootSideNode, parallel, 3, silent);
        EXPECT_EQ(one_thread, three_threads);
        EXPECT_EQ(sequential.state, parallel.state);

        // Seven bare subsample draws from the same start must end in the same state. A random
        // number used anywhere else in a replicate would show up here.
        RandomGenerator draws;
        for (int r = 0; r < 7; ++r) {
            (void)drawSubsample(run.backup, draws);
        }
        EXPECT_EQ(sequential.state, draws.state) << "the replicates draw nothing but their subsamples";
    }
}

// The signs of the replicates' changes give, for any main result, the counts of agreement.
TEST(Support, SignCountsGiveTheAgreementWithAnyMainResult) {
    const std::vector<BranchChanges> replicates = {{{5, 1}, {-2, -1}, {-3, 0}, {1, -1}},
                                                   {{0, 2}, {-1, 0}, {3, -2}, {0, 0}},
                                                   {{-1, 0}, {0, 4}, {2, 2}, {-3, 1}}};
    ReplicateSigns signs{std::vector<std::array<int, 2>>(4, {0, 0}),
                         std::vector<std::array<int, 2>>(4, {0, 0})};
    // A main result that rises at every end counts exactly the replicates' positive changes, and
    // one that falls at every end the negative ones. For the first end of entry 0 the replicates
    // have 5, 0 and -1, which gives one upward and one downward.
    const BranchChanges up(4, {1, 1});
    const BranchChanges down(4, {-1, -1});
    for (const BranchChanges& replicate : replicates) {
        countAgreement(up, replicate, signs.upward);
        countAgreement(down, replicate, signs.downward);
    }
    // Only the sign of a main change selects the count, not its size. The second end of entry 0
    // has 1, 2 and 0 in the replicates: the first main result (2) gets two of three, about 66.7,
    // and the second (-4) gets 0.
    for (const BranchChanges& main : {BranchChanges{{0, 2}, {-1, 0}, {3, -2}, {0, 0}},
                                      BranchChanges{{-4, -4}, {7, 0}, {0, 1}, {2, -9}}}) {
        std::vector<std::array<int, 2>> count(4, {0, 0});
        for (const BranchChanges& replicate : replicates) {
            countAgreement(main, replicate, count);
        }
        const SupportValues percent = supportPercent(main, signs, 3);
        for (std::size_t v = 0; v < 4; ++v) {
            for (const std::size_t side : {std::size_t{0}, std::size_t{1}}) {
                // The comparison is exact, so the expected value is computed as count times 100
                // and then divided by 3; another order of operations could round differently.
                EXPECT_EQ(percent[v][side], count[v][side] * 100.0 / 3) << v << " " << side;
            }
        }
    }
}

// Started in the background, the resampling gives what it gives when the run waits for it, draws
// the same numbers, and prints its progress only once it is waited for. Dropped without a wait
// (a run that failed on the way), it stops without a result.
TEST(Resampling, InTheBackgroundGivesTheSameSupport) {
    const PreparedRun run = prepareRun(testing::generateOntogenies(6, 5u), "(((0,1),2),((3,4),5))");
    RunSettings settings = run.settings;
    settings.replicates = 9;
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        RandomGenerator inForeground;
        ProgressLine silent(nullptr, "", 0);
        const SupportValues expected = runResampling(run.backup, run.tree, settings, run.main.branchChange,
                                                     run.main.rootSideNode, inForeground, threads, silent);
        RandomGenerator inBackground;
        std::ostringstream terminal;
        // The main result's branch changes are not passed here but only to wait(), so the
        // replicates can start before they are known. The generator and the terminal are declared
        // first and therefore outlive the background work.
        BackgroundResampling background(run.backup, run.tree, settings, run.main.rootSideNode, inBackground,
                                        threads, &terminal);
        const SupportValues support = background.wait(run.main.branchChange);
        EXPECT_EQ(support, expected);
        EXPECT_EQ(inBackground.state, inForeground.state);
        // The stream keeps all the text written to it, so the last count can still be found even
        // if the line has been blanked on the screen since.
        const std::string last = "replicate 9 of 9";
        EXPECT_NE(terminal.str().find(last), std::string::npos) << terminal.str();
    }
    // Repeated because how far the background work has come when it is dropped can vary from round
    // to round. The inner block ends the object's life before the terminal text is read.
    for (int dropped = 0; dropped < 3; ++dropped) {
        RandomGenerator random;
        std::ostringstream terminal;
        {
            const BackgroundResampling background(run.backup, run.tree, settings, run.main.rootSideNode,
                                                  random, 2, &terminal);
        }
        EXPECT_EQ(terminal.str(), "") << "a resampling never waited for prints nothing";
    }
}

// With every configuration kept a replicate is the main analysis again.
TEST(Resampling, AReplicateOfEveryConfigurationRepeatsTheMainResult) {
    const PreparedRun run = prepareRun(testing::generateOntogenies(6, 3u), "((0,1),((2,3),(4,5)))");
    // Collected species by species, the same order in which drawSubsample lists the records it
    // keeps.
    std::vector<int> all;
    for (const Species& species : run.backup.data.species) {
        all.insert(all.end(), species.specimenIndex.begin(), species.specimenIndex.end());
    }
    ReplicateWorkspace workspace;
    runReplicate(run.backup, all, run.tree, run.settings, run.main.rootSideNode, workspace);
    EXPECT_EQ(workspace.changes, run.main.branchChange);
}

// Exact comparison of records and coordinates. The sizes are compared first because the loops
// index both datasets by the counts of the first; the two must also have the same number of
// landmarks per shape.
bool sameSpecimens(const Dataset& a, const Dataset& b) {
    if (a.specimens.size() != b.specimens.size() || a.shapes.size() != b.shapes.size()) {
        return false;
    }
    for (std::size_t m = 0; m < a.specimens.size(); ++m) {
        const Specimen& x = a.specimens[m];
        const Specimen& y = b.specimens[m];
        if (x.age != y.age || x.relativeAge != y.relativeAge || x.speciesIndex != y.speciesIndex ||
            x.label != y.label || x.stage != y.stage) {
            return false;
        }
        const ShapeView p = a.shapes[static_cast<int>(m)];
        const ShapeView q = b.shapes[static_cast<int>(m)];
        for (std::size_t l = 0; l < p.size(); ++l) {
            if (p.x(l) != q.x(l) || p.y(l) != q.y(l) || p.z(l) != q.z(l)) {
                return false;
            }
        }
    }
    return true;
}

// A thread's workspace goes from replicate to replicate: subsamples larger and smaller than the
// one before, every configuration and only the extremes, in both interpolation modes. Each
// replicate must leave what a fresh workspace gives: records, stage means, every cost and choice.
TEST(Resampling, AReusedWorkspaceGivesWhatAFreshOneGives) {
    for (const bool keepSpecimens : {true, false}) {
        SCOPED_TRACE(keepSpecimens ? "keep" : "replace");
        const PreparedRun run =
            prepareRun(testing::generateOntogenies(6, 11u), "(((0,1),2),((3,4),5))", keepSpecimens);
        std::vector<int> all;
        std::vector<int> extremes;
        for (const Species& species : run.backup.data.species) {
            all.insert(all.end(), species.specimenIndex.begin(), species.specimenIndex.end());
            extremes.push_back(species.minAgeSpecimen);
            extremes.push_back(species.maxAgeSpecimen);
        }
        // The youngest is pushed before the oldest, whatever their places in the data, so sorting
        // is needed to bring the records back into ascending order.
        std::sort(extremes.begin(), extremes.end());
        RandomGenerator random;
        // The elements of a braced list are evaluated from left to right, so the three draws
        // follow one another in the generator's sequence. The sizes go up to the full set, down,
        // down again to the extremes and up once more, so leftovers of a larger replicate would
        // show in the next one.
        const std::vector<std::vector<int>> subsamples = {drawSubsample(run.backup, random), all,
                                                          drawSubsample(run.backup, random), extremes,
                                                          drawSubsample(run.backup, random)};
        // Declared outside the loop so that it carries its contents along, while the fresh one is
        // built anew in each round. The first round compares two new workspaces; the reuse is
        // tested from the second on.
        ReplicateWorkspace reused;
        for (std::size_t r = 0; r < subsamples.size(); ++r) {
            SCOPED_TRACE(r);
            ReplicateWorkspace fresh;
            runReplicate(run.backup, subsamples[r], run.tree, run.settings, run.main.rootSideNode, fresh);
            runReplicate(run.backup, subsamples[r], run.tree, run.settings, run.main.rootSideNode, reused);
            EXPECT_EQ(reused.changes, fresh.changes);
            EXPECT_EQ(reused.data.configurationCount, fresh.data.configurationCount);
            EXPECT_TRUE(sameSpecimens(reused.data, fresh.data));
            for (std::size_t s = 0; s < fresh.data.species.size(); ++s) {
                EXPECT_EQ(reused.data.species[s].specimenIndex, fresh.data.species[s].specimenIndex);
            }
            // An assertion that ends the test, since the loop below reads both lists by the length
            // of the fresh one.
            ASSERT_EQ(reused.stages.means.size(), fresh.stages.means.size());
            for (int i = 0; i < fresh.stages.means.size(); ++i) {
                EXPECT_EQ(reused.stages.means[i][0].x, fresh.stages.means[i][0].x) << i;
                EXPECT_EQ(reused.stages.means[i][0].y, fresh.stages.means[i][0].y) << i;
            }
            const TimingAnalysis& a = reused.analysis;
            const TimingAnalysis& b = fresh.analysis;
            EXPECT_EQ(a.chosenCosts, b.chosenCosts);
            EXPECT_TRUE(a.pairTable.empty() && b.pairTable.empty()) << "a replicate keeps no pair records";
            // With no pair records to compare, the kind and position chosen for each pair are what
            // shows that the searches came out the same.
            ASSERT_EQ(a.chosenChanges.size(), b.chosenChanges.size());
            for (std::size_t p = 0; p < b.chosenChanges.size(); ++p) {
                EXPECT_EQ(a.chosenChanges[p].kind, b.chosenChanges[p].kind) << p;
                EXPECT_EQ(a.chosenChanges[p].position, b.chosenChanges[p].position) << p;
            }
            // The tables of the tree reconstruction are compared as well as the final changes,
            // because a stale entry could leave the changes equal in one replicate and still alter
            // another.
            EXPECT_EQ(a.stateCost, b.stateCost);
            EXPECT_EQ(a.stateMark, b.stateMark);
            EXPECT_EQ(a.kindCount, b.kindCount);
            EXPECT_EQ(a.nodeState, b.nodeState);
            EXPECT_EQ(a.timingTreeLength, b.timingTreeLength);
        }
    }
}

} // namespace
} // namespace vorlan
