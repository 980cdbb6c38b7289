/*
 * Checks the three texts exported for a consensus species: stage ages, class names and mean
 * shapes. They describe the same eight stages and are tied together by identifiers such as
 * "Gamma_Stg_0", so a change to the identifier has to reach all three writers.
 */
#include "stages/consensus_export.h"

#include "stages_test_data.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorlan {
namespace {

using testing::emptyDataset;

// Three species, the third ("Gamma") aged 0 to 8, with 8 stage means of one landmark (k, 10 - k, 2k).
struct ConsensusCase {
    Dataset data;
    StageModel model;
};

// Only Gamma gets an age range and means, so the writers must be pointed at index 2. The dimension
// count changes the data set alone; the means are the same for 2D and 3D.
ConsensusCase consensusCase(int dimensionCount) {
    ConsensusCase c{emptyDataset(1, dimensionCount), {}};
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        Species species;
        species.name = name;
        // Taken before the species is added, so each id equals its index.
        species.id = c.data.speciesCount();
        c.data.species.push_back(species);
    }
    c.data.species[2].minAge = 0.0;
    c.data.species[2].maxAge = 8.0;
    c.model.stageCount = kAnalysisStageCount;
    c.model.speciesCount = 3;
    c.model.means.resize(3 * kAnalysisStageCount, 1);
    for (int k = 0; k < kAnalysisStageCount; ++k) {
        // The third coordinate is set even for 2D data, where the shape writer has to leave it
        // out.
        c.model.mean(2, k)[0] = {1.0 * k, 10.0 - k, 2.0 * k};
    }
    return c;
}

// Stage k lies at minimum + (k + 0.5) * range / 8. From 10 to 26 an eighth is 2, so stage 0 is at
// 11 and stage 7 at 25.
TEST(ConsensusExport, StageAgesAreTheMiddlesOfTheEighthsOfTheRange) {
    const ConsensusCase c = consensusCase(2);
    std::ostringstream ages;
    writeConsensusAges(ages, c.data.species[2]);
    EXPECT_EQ(ages.str(), "Gamma_Stg_0,0.500000\nGamma_Stg_1,1.500000\nGamma_Stg_2,2.500000\n"
                          "Gamma_Stg_3,3.500000\nGamma_Stg_4,4.500000\nGamma_Stg_5,5.500000\n"
                          "Gamma_Stg_6,6.500000\nGamma_Stg_7,7.500000\n");
    Species shifted = c.data.species[2];
    shifted.minAge = 10.0;
    shifted.maxAge = 26.0;
    EXPECT_EQ(consensusStageAge(shifted, 0), 11.0);
    EXPECT_EQ(consensusStageAge(shifted, 7), 25.0);
}

TEST(ConsensusExport, ClassesNameTheSpeciesForEveryStage) {
    const ConsensusCase c = consensusCase(2);
    std::ostringstream classes;
    writeConsensusClasses(classes, c.data.species[2]);
    EXPECT_EQ(classes.str(), "Gamma_Stg_0,Gamma\nGamma_Stg_1,Gamma\nGamma_Stg_2,Gamma\nGamma_Stg_3,Gamma\n"
                             "Gamma_Stg_4,Gamma\nGamma_Stg_5,Gamma\nGamma_Stg_6,Gamma\nGamma_Stg_7,Gamma\n");
}

TEST(ConsensusExport, ShapesAreTheStageMeansUnderTheSameIdentifiers) {
    const ConsensusCase flat = consensusCase(2);
    std::ostringstream shapes2d;
    writeConsensusShapes(shapes2d, flat.data, flat.model, kConsensusSpecies);
    // A match at position 0 proves that nothing precedes stage 0 and that stage 1 follows it
    // directly.
    EXPECT_EQ(shapes2d.str().rfind("LM=1\n0.000000 10.000000\nID=Gamma_Stg_0\n"
                                   "LM=1\n1.000000 9.000000\nID=Gamma_Stg_1\n",
                                   0),
              0U);
    EXPECT_NE(shapes2d.str().find("LM=1\n7.000000 3.000000\nID=Gamma_Stg_7\n"), std::string::npos);

    const ConsensusCase solid = consensusCase(3);
    std::ostringstream shapes3d;
    writeConsensusShapes(shapes3d, solid.data, solid.model, kConsensusSpecies);
    // In 3D the header becomes "LM3=" and stage 2 is written as 2, 10 - 2 and 2 * 2.
    EXPECT_NE(shapes3d.str().find("LM3=1\n2.000000 8.000000 4.000000\nID=Gamma_Stg_2\n"), std::string::npos);
}

} // namespace
} // namespace vorlan
