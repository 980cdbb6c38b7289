/*
 * Checks how ontogenies are placed on a common axis and how specimens are then sorted into the
 * stages of that axis. The placement cases run whole trees through one call and compare exact
 * positions. The fixture tests instead set the positions by hand, align the specimens to them, and
 * only then assign stages, average shapes or take end ages, since each of these steps uses the
 * result of the one before.
 */
#include "tnt/placement.h"

#include "tnt_test_support.h"

#include <gtest/gtest.h>

namespace vorlan {
namespace {

using testing::addSpecimen;
using testing::datasetOfSpecies;
using testing::treeFromParents;

struct PlacementCase {
    const char* name;
    int terminalCount;
    // Parent of each node by index, with -1 at the root; terminals come first.
    std::vector<int> parents;
    // Onset and offset change on the branch above each node.
    BranchChanges changes;
    std::vector<double> onsets;
    std::vector<double> offsets;
    std::vector<double> shifts;
    // Nonzero only where both ends change by different amounts, as with -1 and 2; a change of one
    // end, or an equal change of both, stands in the shifts alone.
    std::vector<double> offsetShifts;
    double axisLength;
};

// Unshifted positions may be negative or fractional. In the last case node 2 starts at -0.75 and
// ends at 6 + 1.5 = 7.5; rounding gives -1 and 8, and moving the whole tree up by 1 gives 0 and 9.
// Moving before rounding would give 8.25 and so an offset of 8.
TEST(PlaceOntogenies, PlacesEveryNodeFromItsParentAndNormalisesTheAxis) {
    const PlacementCase cases[] = {
        {"earlier onset on one branch, later offset on the other",
         2,
         {2, 2, -1},
         {{-2, 0}, {0, 3}, {0, 0}},
         {0, 2, 2},
         {10, 13, 10},
         {-2, 3, 0},
         {0, 0, 0},
         13.0},
        {"no change anywhere",
         3,
         {4, 4, 3, -1, 3},
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
         {0, 0, 0, 0, 0},
         {8, 8, 8, 8, 8},
         {0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0},
         8.0},
        // Node 4 spans 6 after its offset change, so a change of 1 below it is worth 0.75.
        {"changes count in steps of the parent's span",
         3,
         {3, 4, 4, -1, 3},
         {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {0, -2}},
         {0, 1, 1, 0, 0},
         {8, 6, 7, 8, 6},
         {0, 0.75, 0.75, 0, -2},
         {0, 0, 0, 0, 0},
         8.0},
        {"different onset and offset changes, onset moved below zero",
         3,
         {3, 4, 4, -1, 3},
         {{0, 0}, {0, 0}, {-1, 2}, {0, 0}, {0, -2}},
         {1, 1, 0, 1, 1},
         {9, 7, 9, 9, 7},
         {0, 0, -0.75, 0, -2},
         {0, 0, 1.5, 0, 0},
         9.0},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        AncestralReconstruction r;
        // The 8 is the root's span and also the divisor of a step: below a node spanning 6, one
        // step is 6 / 8 = 0.75.
        const double length = placeOntogenies(treeFromParents(c.terminalCount, c.parents), c.changes, 8, r);
        EXPECT_EQ(length, c.axisLength);
        EXPECT_EQ(r.onsetPosition, c.onsets);
        EXPECT_EQ(r.offsetPosition, c.offsets);
        EXPECT_EQ(r.branchShift, c.shifts);
        EXPECT_EQ(r.branchOffsetShift, c.offsetShifts);
    }
}

// The halves tell this rule from rounding to even, which would turn 2.5 into 2 and 12.5 into 12.
TEST(RoundPositions, RoundsHalvesAwayFromZero) {
    const std::pair<double, double> cases[] = {{2.5, 3.0},    {-2.5, -3.0},  {0.75, 1.0},
                                               {-0.75, -1.0}, {0.4, 0.0},    {-0.4, 0.0},
                                               {3.0, 3.0},    {-1.49, -1.0}, {12.5, 13.0}};
    for (const auto& [value, rounded] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(roundHalfAwayFromZero(value), rounded);
    }
}

// One species on (2, 5) and one on (0, 4) of an axis of 6 aligned stages.
class AlignedStages : public ::testing::Test {
  protected:
    AlignedStages() : data(datasetOfSpecies({"A", "B"}, 2, 3)) {
        // Entries 0 and 1 belong to the species; the third spans the whole axis.
        r.onsetPosition = {2.0, 0.0, 0.0};
        r.offsetPosition = {5.0, 4.0, 6.0};
    }
    Dataset data;
    AncestralReconstruction r;
};

// A position is the onset plus the relative age times the span: for A at 0.5 it is 2 + 0.5 * 3 =
// 3.5, in stage 3. Position 2.0 of A would fall in stage 1 by the half-open rule, so the onset
// needs its own case.
TEST_F(AlignedStages, PutsOnsetSpecimensInTheFirstStageAndOthersInHalfOpenIntervals) {
    struct Case {
        int species;
        double relativeAge;
        double position;
        int stage;
    };
    const Case cases[] = {
        {0, 0.0, 2.0, 2},       // at the onset: the stage starting there
        {0, 1.0 / 3.0, 3.0, 2}, // on an edge: the stage ending there
        {0, 0.5, 3.5, 3},       {0, 1.0, 5.0, 4}, {1, 0.0, 0.0, 0}, {1, 0.25, 1.0, 0}, {1, 0.3, 1.2, 1},
    };
    for (const Case& c : cases) {
        addSpecimen(data, c.species, 1.0, c.relativeAge, 0.0);
    }
    alignSpecimens(data, r);
    assignAlignedStages(data, r, 6);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // Compared with a small tolerance because a relative age of 1/3 has no exact binary value.
        EXPECT_DOUBLE_EQ(data.specimens[i].alignedPosition, cases[i].position);
        EXPECT_EQ(data.specimens[i].alignedStage, cases[i].stage);
    }
}

TEST_F(AlignedStages, LeavesSpecimensBeyondTheAxisWithoutStage) {
    const int inside = addSpecimen(data, 0, 1.0, 0.5, 0.0);
    const int beyond = addSpecimen(data, 0, 1.0, 1.0, 0.0);
    data.specimens[static_cast<std::size_t>(beyond)].alignedStage = 7; // stale value of an earlier run
    alignSpecimens(data, r);
    // With an axis of 4 stages, position 3.5 is still in stage 3 while 5.0 lies past the end, and
    // the old stage must be replaced by -1.
    assignAlignedStages(data, r, 4);
    EXPECT_EQ(data.specimens[static_cast<std::size_t>(inside)].alignedStage, 3);
    EXPECT_EQ(data.specimens[static_cast<std::size_t>(beyond)].alignedStage, -1);
}

// The last argument of addSpecimen becomes x, with y one and z two higher, so values 1 and 4 in
// stage 2 average to 2.5, 3.5 and 4.5.
TEST_F(AlignedStages, AveragesEachSpeciesPerStageAndMarksEmptyStagesMissing) {
    addSpecimen(data, 0, 1.0, 0.0, 1.0);       // stage 2
    addSpecimen(data, 0, 2.0, 1.0 / 3.0, 4.0); // stage 2
    addSpecimen(data, 0, 3.0, 1.0, 10.0);      // stage 4
    addSpecimen(data, 1, 1.0, 0.0, 7.0);       // stage 0 of species B
    alignSpecimens(data, r);
    assignAlignedStages(data, r, 6);
    ConfigurationTable stages = buildStageConfigTable(6, 2, 2);
    // Each call fills the rows of one species; stage k of species s is row 6 * s + k.
    computeAlignedStageMeans(data, 6, 0, stages);
    computeAlignedStageMeans(data, 6, 1, stages);
    for (int k : {0, 1, 3, 5}) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(isMissing(stages[k]));
    }
    for (const Landmark& landmark : stages[2]) {
        EXPECT_EQ(landmark.x, 2.5);
        EXPECT_EQ(landmark.y, 3.5);
        EXPECT_EQ(landmark.z, 4.5);
    }
    EXPECT_EQ(stages[4][1].x, 10.0);
    EXPECT_EQ(stages[6 + 0][0].z, 9.0);
    EXPECT_TRUE(isMissing(stages[6 + 1]));
}

// Two specimens share the onset of A, giving (1 + 3) / 2 = 2; the one aged 5, halfway along, must
// enter neither mean.
TEST_F(AlignedStages, TakesEndAgesFromTheSpecimensAtTheEnds) {
    addSpecimen(data, 0, 1.0, 0.0, 0.0);
    addSpecimen(data, 0, 3.0, 0.0, 0.0);
    addSpecimen(data, 0, 5.0, 0.5, 0.0);
    addSpecimen(data, 0, 10.0, 1.0, 0.0);
    addSpecimen(data, 1, 0.5, 0.0, 0.0);
    addSpecimen(data, 1, 4.0, 1.0, 0.0);
    alignSpecimens(data, r);
    computeEndAges(data, r);
    EXPECT_EQ(data.species[0].meanAgeAtOnset, 2.0);
    EXPECT_EQ(data.species[0].meanAgeAtOffset, 10.0);
    EXPECT_EQ(data.species[1].meanAgeAtOnset, 0.5);
    EXPECT_EQ(data.species[1].meanAgeAtOffset, 4.0);
}

} // namespace
} // namespace vorlan
