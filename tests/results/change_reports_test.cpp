#include "results/change_reports.h"

#include "results/writer_fixtures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace vorlan {
namespace {

using testing::emptyReconstruction;
using testing::fourSpeciesNodeToTnt;
using testing::fourSpeciesTree;

TEST(OnsetChangeSplit, ProjectsTheDistanceOnTheChangeAcrossTrajectories) {
    struct Case {
        const char* name;
        double horiz, vert, distAsis;
        double compH, compV;
        const char* console;
    };
    const Case cases[] = {
        {"a 3-4-5 triangle", 3.0, 4.0, 5.0, 1.8, 3.2, ""},
        {"no move across, along the trajectory only", 0.0, 5.0, 5.0, 0.0, 5.0, ""},
        {"no move across, vert not the whole distance", 0.0, 3.0, 5.0, 0.0, 5.0, ""},
        {"no distance at all between the first shapes", 2.0, 2.0, 0.0, 0.0, 0.0, ""},
        {"a projection below zero counts wholly along", 1.0, 5.0, 4.0, 4.0, 0.0,
         "\ncomp horiz negativo =-1.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream console;
        const OnsetChange change = splitOnsetChange(c.horiz, c.vert, c.distAsis, console);
        EXPECT_DOUBLE_EQ(change.compH, c.compH);
        EXPECT_DOUBLE_EQ(change.compV, c.compV);
        EXPECT_EQ(change.horiz, c.horiz);
        EXPECT_EQ(change.vert, c.vert);
        EXPECT_EQ(change.distAsis, c.distAsis);
        EXPECT_EQ(console.str(), c.console);
    }
}

void place(AncestralReconstruction& r, int node, double onset, double offset) {
    r.onsetPosition[static_cast<std::size_t>(node)] = onset;
    r.offsetPosition[static_cast<std::size_t>(node)] = offset;
}

void shapeAt(AncestralReconstruction& r, int node, int k, double x, double y) {
    r.nodeStage(node, k)[0] = {x, y, 0.0};
}

// "(A ((B C) D))" on 10 aligned stages, one landmark. Onsets: the root, A, node 5's subtree start
// at 0 or 2; C starts later than its parent and D earlier than its parent.
AncestralReconstruction branchesOfFourSpecies() {
    AncestralReconstruction r = emptyReconstruction(7, 10, 1);
    r.nodeToTnt = fourSpeciesNodeToTnt();
    place(r, 4, 0, 8);  // root
    place(r, 0, 0, 8);  // A
    place(r, 5, 2, 10); // ((B C) D)
    place(r, 3, 0, 8);  // D
    place(r, 6, 2, 10); // (B C)
    place(r, 1, 2, 10); // B
    place(r, 2, 3, 9);  // C
    // Onsets.
    shapeAt(r, 4, 0, 0, 0);
    shapeAt(r, 4, 2, 0, 4);
    shapeAt(r, 0, 0, 0, 2);
    shapeAt(r, 5, 2, 3, 4);
    shapeAt(r, 3, 0, 3, 10);
    shapeAt(r, 3, 2, 3, 4);
    shapeAt(r, 6, 2, 3, 5);
    shapeAt(r, 6, 3, 3, 10);
    shapeAt(r, 1, 2, 3, 5);
    shapeAt(r, 2, 3, 3, 9);
    // Offsets, at the stage before each offset position.
    shapeAt(r, 4, 7, 0, 0);
    shapeAt(r, 0, 7, 0, 1);
    shapeAt(r, 5, 9, 0, 3);
    shapeAt(r, 3, 7, 4, 3);
    shapeAt(r, 6, 9, 0, 5);
    shapeAt(r, 1, 9, 0, 5);
    shapeAt(r, 2, 8, 6, 5);
    return r;
}

// Branches parents first, named by TNT's number and ours. Root to A: same onset. Root to node 5:
// the child starts later (horiz 3, vert 4, DistAsis 5). Node 5 to D: D starts earlier and has
// moved only along its own trajectory. Node 6 to C: the projection comes out negative.
TEST(ChangeReports, OnsetReportSplitsEveryBranch) {
    std::ostringstream console;
    printOnsetChangeReport(console, branchesOfFourSpecies(), fourSpeciesTree(), 2);
    EXPECT_EQ(console.str(), "\n\nCambios en newborns"
                             "\nNodoTNT nodo CompH horiz CompV vert DistAsis"
                             "\n0 0 2.000000 2.000000 0.000000 0.000000 2.000000"
                             "\n6 5 1.800000 3.000000 3.200000 4.000000 5.000000"
                             "\n3 3 0.000000 0.000000 6.000000 6.000000 6.000000"
                             "\n5 6 1.000000 1.000000 0.000000 0.000000 1.000000"
                             "\n1 1 0.000000 0.000000 0.000000 0.000000 0.000000"
                             "\ncomp horiz negativo =-1.000000"
                             "\n2 2 4.000000 1.000000 0.000000 5.000000 4.000000"
                             "\nTotal: DistH=8.800000 DistV=9.200000 DistASIS=18.000000");
}

TEST(ChangeReports, OffsetReportGivesTheDistanceAtTheLastStages) {
    std::ostringstream console;
    printOffsetChangeReport(console, branchesOfFourSpecies(), fourSpeciesTree(), 2);
    EXPECT_EQ(console.str(), "\n\nCambios en Adultos"
                             "\nNodoTNT nodo CompH horiz CompV vert DistAsis"
                             "\n0 1.000000\n6 3.000000\n3 4.000000\n5 2.000000\n1 0.000000\n2 6.000000");
}

// An ontogeny of length 0 at an end of the axis would name a stage outside it (offset 0 gives
// stage -1, onset K' gives stage K'): the nearest stage of the axis is read instead.
TEST(ChangeReports, OntogeniesOfLengthZeroAtTheEndsReadTheNearestStage) {
    AncestralReconstruction r = emptyReconstruction(7, 2, 1);
    for (int node = 0; node < 7; ++node) {
        place(r, node, 0, 2);
    }
    place(r, 0, 0, 0);
    place(r, 3, 2, 2);
    shapeAt(r, 0, 0, 0, 7);
    shapeAt(r, 3, 1, 0, 9);
    std::ostringstream onset;
    printOnsetChangeReport(onset, r, fourSpeciesTree(), 2);
    EXPECT_NE(onset.str().find("\n0 0 7.000000 7.000000 "), std::string::npos) << onset.str();
    std::ostringstream offset;
    printOffsetChangeReport(offset, r, fourSpeciesTree(), 2);
    EXPECT_NE(offset.str().find("\n0 7.000000\n"), std::string::npos) << offset.str();
    EXPECT_NE(offset.str().find("\n3 9.000000"), std::string::npos) << offset.str();
}

} // namespace
} // namespace vorlan
