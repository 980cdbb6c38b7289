#include "results/trajectory_files.h"

#include "results/writer_fixtures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace vorlan;
using namespace vorlan::testing;

struct NodeTrajectory {
    int node;
    std::vector<int> stages;
    double onsetAge;
    double offsetAge;
};

// Covers the given stages of each node; landmark 0 of node n at stage k is (10n + k, -1.5).
AncestralReconstruction reconstructionCovering(const std::vector<NodeTrajectory>& trajectories,
                                               int stageCount) {
    AncestralReconstruction reconstruction = emptyReconstruction(7, stageCount, 1);
    reconstruction.nodeToTnt = fourSpeciesNodeToTnt();
    for (const NodeTrajectory& trajectory : trajectories) {
        const std::size_t node = static_cast<std::size_t>(trajectory.node);
        for (const int k : trajectory.stages) {
            reconstruction
                .coveredStages[node * static_cast<std::size_t>(stageCount) + static_cast<std::size_t>(k)] = 1;
            reconstruction.nodeStage(trajectory.node, k)[0] = {10.0 * trajectory.node + k, -1.5, 0.0};
        }
        reconstruction.nodeOnsetAge[node] = trajectory.onsetAge;
        reconstruction.nodeOffsetAge[node] = trajectory.offsetAge;
    }
    return reconstruction;
}

// Terminals first, then internal nodes in our numbering, named by TNT's. Rows show the onset,
// plain and offset forms; a node covering one stage (even stage 0) gives one "_Offset" row at
// 1.000 with its offset age; a stage with a missing configuration is left out of both files; a
// node that covers nothing writes nothing.
TEST(TrajectoryFiles, WritesEveryCoveredStageOfEveryNode) {
    AncestralReconstruction reconstruction = reconstructionCovering(
        {
            {0, {2, 3, 4, 5}, 1.0, 4.0},
            {1, {0}, 2.0, 2.5},
            {2, {0, 1, 2}, 0.0, 6.0},
            {4, {4, 5}, 10.0, 11.0},
            {5, {3}, 7.0, 8.0},
            {6, {0, 1}, 3.0, 3.5},
        },
        6);
    markMissing(reconstruction.nodeStage(2, 1));
    const Dataset data = datasetOfSpecies({"A", "B", "C", "D"}, 1, 2);
    std::ostringstream tps;
    std::ostringstream info;
    writeTrajectoryFiles(tps, info, reconstruction, data, fourSpeciesTree());

    EXPECT_EQ(tps.str(), "LM=1\n2.000000 -1.500000\nID=A/Stg_2_Onset\n"
                         "LM=1\n3.000000 -1.500000\nID=A/Stg_3\n"
                         "LM=1\n4.000000 -1.500000\nID=A/Stg_4\n"
                         "LM=1\n5.000000 -1.500000\nID=A/Stg_5_Offset\n"
                         "LM=1\n10.000000 -1.500000\nID=B/Stg_0_Offset\n"
                         "LM=1\n20.000000 -1.500000\nID=C/Stg_0_Onset\n"
                         "LM=1\n22.000000 -1.500000\nID=C/Stg_2_Offset\n"
                         "LM=1\n44.000000 -1.500000\nID=IntNod4/Stg_4_Onset\n"
                         "LM=1\n45.000000 -1.500000\nID=IntNod4/Stg_5_Offset\n"
                         "LM=1\n53.000000 -1.500000\nID=IntNod6/Stg_3_Offset\n"
                         "LM=1\n60.000000 -1.500000\nID=IntNod5/Stg_0_Onset\n"
                         "LM=1\n61.000000 -1.500000\nID=IntNod5/Stg_1_Offset\n");
    EXPECT_EQ(info.str(), "Configuration,Species/IntNode,Aligned_Stage,Rel_Pos,Age\n"
                          "A/Stg_2_Onset,A,2,0.000,1.000\n"
                          "A/Stg_3,A,3,0.333,2.000\n"
                          "A/Stg_4,A,4,0.667,3.000\n"
                          "A/Stg_5_Offset,A,5,1.000,4.000\n"
                          "B/Stg_0_Offset,B,0,1.000,2.500\n"
                          "C/Stg_0_Onset,C,0,0.000,0.000\n"
                          "C/Stg_2_Offset,C,2,1.000,6.000\n"
                          "IntNod4/Stg_4_Onset,4,4,0.000,10.000\n"
                          "IntNod4/Stg_5_Offset,4,5,1.000,11.000\n"
                          "IntNod6/Stg_3_Offset,6,3,1.000,8.000\n"
                          "IntNod5/Stg_0_Onset,5,0,0.000,3.000\n"
                          "IntNod5/Stg_1_Offset,5,1,1.000,3.500\n");
}

// A name holding a comma or a quote is quoted in the table as RFC 4180 does, so every row keeps
// five fields; the TPS file and plain names are written as they are.
TEST(TrajectoryFiles, QuotesInfoFieldsHoldingCommasOrQuotes) {
    const AncestralReconstruction reconstruction =
        reconstructionCovering({{0, {1}, 1.0, 2.0}, {1, {1}, 1.0, 2.0}, {2, {1}, 1.0, 2.0}}, 2);
    const Dataset data = datasetOfSpecies({"Bufo, sp.", "Hyla \"x\"", "Rana b", "D"}, 1, 2);
    std::ostringstream tps;
    std::ostringstream info;
    writeTrajectoryFiles(tps, info, reconstruction, data, fourSpeciesTree());
    EXPECT_EQ(info.str(), "Configuration,Species/IntNode,Aligned_Stage,Rel_Pos,Age\n"
                          "\"Bufo, sp./Stg_1_Offset\",\"Bufo, sp.\",1,1.000,2.000\n"
                          "\"Hyla \"\"x\"\"/Stg_1_Offset\",\"Hyla \"\"x\"\"\",1,1.000,2.000\n"
                          "Rana b/Stg_1_Offset,Rana b,1,1.000,2.000\n");
    EXPECT_NE(tps.str().find("ID=Bufo, sp./Stg_1_Offset\n"), std::string::npos);
}

TEST(TrajectoryFiles, ThreeDimensionalRecordsCarryZ) {
    AncestralReconstruction reconstruction = emptyReconstruction(7, 8, 2);
    reconstruction.coveredStages[7] = 1; // node 0, stage 7
    reconstruction.nodeStage(0, 7)[0] = {1.0, 2.0, 3.0};
    reconstruction.nodeStage(0, 7)[1] = {-4.0, 5.25, 6.0};
    std::ostringstream tps;
    std::ostringstream info;
    writeTrajectoryFiles(tps, info, reconstruction, datasetOfSpecies({"A", "B", "C", "D"}, 2, 3),
                         fourSpeciesTree());
    EXPECT_EQ(tps.str(),
              "LM3=2\n1.000000 2.000000 3.000000\n-4.000000 5.250000 6.000000\nID=A/Stg_7_Offset\n");
}

} // namespace
