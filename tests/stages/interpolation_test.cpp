#include "stages/age_ranges.h"
#include "stages/fine_stage_filling.h"
#include "stages/fine_stages.h"
#include "stages/interpolation.h"
#include "stages/pseudo_specimens.h"
#include "stages/stage_division.h"

#include "stages_test_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlan {
namespace {

using testing::addSpecimen;
using testing::emptyDataset;

// One landmark whose x and y carry the weights of the two shapes A = (1, 0) and B = (0, 1).
Dataset twoPointSpecies(double youngest, double oldest) {
    Dataset data = emptyDataset(1, 2);
    addSpecimen(data, "Hyla", youngest, {{1.0, 0.0, 0.0}});
    addSpecimen(data, "Hyla", oldest, {{0.0, 1.0, 0.0}});
    return data;
}

// A species with a specimen in every fine stage: ages 0 .. 200, shape (age, -age).
Dataset fullySampledSpecies() {
    Dataset data = emptyDataset(1, 2);
    for (int age = 0; age <= 200; ++age) {
        addSpecimen(data, "Rana", age, {{static_cast<double>(age), -static_cast<double>(age), 0.0}});
    }
    return data;
}

// The fine division and the tables up to the end of the first filling pass.
FineStageTables firstPass(Dataset& data, bool keepSpecimens) {
    computeAgeRanges(data);
    computeRelativeAges(data);
    StageModel model;
    computeStageBounds(model, data, kFineStageCount);
    assignStages(model, data);
    FineStageTables tables;
    buildFineStageLists(tables, data);
    computeFineStageMeans(tables, data);
    computeFineWeights(tables);
    fillFineStages(tables, FillPass::FromSampled, keepSpecimens);
    return tables;
}

TEST(Interpolation, TricubeWeightsOfTheSampleDistances) {
    struct Case {
        int distance;
        double weight;
        double tolerance;
    };
    const std::vector<Case> cases = {
        {0, 1.0, 0.0},           {1, 0.99999963, 5e-9},   {10, 0.99963061, 5e-9},     {50, 0.95452833, 5e-9},
        {100, 0.67419486, 5e-9}, {150, 0.19957638, 5e-9}, {199, 0.0000258155, 5e-11},
    };
    FineStageTables tables;
    computeFineWeights(tables);
    ASSERT_EQ(tables.weights.size(), 200u);
    for (const Case& c : cases) {
        EXPECT_NEAR(tables.weights[static_cast<std::size_t>(c.distance)], c.weight, c.tolerance)
            << "d " << c.distance;
    }
}

TEST(Interpolation, FirstPassWeighsTheTwoEndsOfATwoPointSpecies) {
    Dataset data = twoPointSpecies(0.0, 10.0);
    const FineStageTables tables = firstPass(data, true);
    struct Case {
        int stage;
        double a;
        double b;
    };
    for (const Case& c : {Case{1, 0.99991418, 0.00008582}, Case{100, 0.49687819, 0.50312181}}) {
        EXPECT_NEAR(tables.shape(0, c.stage)[0].x, c.a, 5e-9) << "stage " << c.stage;
        EXPECT_NEAR(tables.shape(0, c.stage)[0].y, c.b, 5e-9) << "stage " << c.stage;
    }
    EXPECT_EQ(tables.shape(0, 0)[0].x, 1.0);
    EXPECT_EQ(tables.shape(0, 199)[0].y, 1.0);
}

TEST(Interpolation, SecondPassReadsUpdatedStagesOnTheLeftAndFirstPassStagesOnTheRight) {
    Dataset data = twoPointSpecies(0.0, 10.0);
    FineStageTables tables = firstPass(data, true);
    std::vector<double> before;
    for (int s = 0; s < kFineStageCount; ++s) {
        before.push_back(tables.shape(0, s)[0].x);
    }
    fillFineStages(tables, FillPass::Smoothing, true);
    const double w1 = tricubeWeight(1);
    const double w2 = tricubeWeight(2);
    // Stage 1 has a single neighbour on its left (stage 0), so one on each side enters.
    const double stage1 = 0.5 * before[0] + 0.5 * before[2];
    EXPECT_NEAR(tables.shape(0, 1)[0].x, stage1, 1e-15);
    const double stage2 =
        (w1 * stage1 + w2 * before[0] + w1 * before[3] + w2 * before[4]) / (2 * w1 + 2 * w2);
    EXPECT_NEAR(tables.shape(0, 2)[0].x, stage2, 1e-15);
    // Sampled stages are left alone in keep mode.
    EXPECT_EQ(tables.shape(0, 0)[0].x, 1.0);
    EXPECT_EQ(tables.shape(0, 199)[0].x, 0.0);
}

TEST(Interpolation, NeighboursAreSymmetricInNumber) {
    Dataset data = emptyDataset(1, 2);
    for (const double age : {0.0, 1.0, 2.0, 3.0, 150.0, 200.0}) {
        addSpecimen(data, "Rana", age, {Landmark{}});
    }
    const FineStageTables tables = firstPass(data, true);
    // Fine stage 100: sampled stages 0, 1, 2 on the left (nearest first) and 149, 199 on the right.
    const NeighbourWeights first = collectNeighbourWeights(tables, 0, 100, FillPass::FromSampled);
    ASSERT_EQ(first.count, 4);
    EXPECT_EQ((std::vector<int>(first.stages.begin(), first.stages.begin() + 4)),
              (std::vector<int>{2, 1, 149, 199}));
    const double sum = tricubeWeight(98) + tricubeWeight(99) + tricubeWeight(49) + tricubeWeight(99);
    EXPECT_NEAR(first.weights[0], tricubeWeight(98) / sum, 1e-15);
    EXPECT_NEAR(first.weights[2], tricubeWeight(49) / sum, 1e-15);
    // In the second pass every stage qualifies: three adjacent stages a side, none left of stage 0.
    const NeighbourWeights second = collectNeighbourWeights(tables, 0, 100, FillPass::Smoothing);
    EXPECT_EQ((std::vector<int>(second.stages.begin(), second.stages.end())),
              (std::vector<int>{99, 98, 97, 101, 102, 103}));
    // Each raw weight is scaled by the factor 0.5 / m, then by the sum of the scaled weights
    // taken left side first: the last bits of the estimates depend on this order.
    const double factor = 0.5 / 3;
    std::vector<double> scaled;
    double scaledSum = 0.0;
    for (const int distance : {1, 2, 3, 1, 2, 3}) {
        scaled.push_back(tricubeWeight(distance) * factor);
        scaledSum += scaled.back();
    }
    for (std::size_t i = 0; i < scaled.size(); ++i) {
        EXPECT_EQ(second.weights[i], scaled[i] / scaledSum) << "neighbour " << i;
    }
    EXPECT_EQ(collectNeighbourWeights(tables, 0, 0, FillPass::Smoothing).count, 0);
}

TEST(Interpolation, KeepModeAddsOnePseudoSpecimenPerEmptyFineStage) {
    Dataset data = twoPointSpecies(10.0, 20.0);
    addSpecimen(data, "Other", 0.0, {{5.0, 5.0, 0.0}});
    addSpecimen(data, "Other", 1.0, {{6.0, 6.0, 0.0}});
    computeAgeRanges(data);
    computeRelativeAges(data);
    StageModel model;
    interpolateOntogenies(data, model, true);

    const Species& hyla = data.species[0];
    ASSERT_EQ(hyla.specimenCount(), 200);
    EXPECT_EQ(hyla.specimenIndex[0], 0);
    EXPECT_EQ(hyla.specimenIndex[1], 1);
    for (int j = 1; j <= 198; ++j) {
        const Specimen& pseudo =
            data.specimens[static_cast<std::size_t>(hyla.specimenIndex[static_cast<std::size_t>(j + 1)])];
        ASSERT_EQ(pseudo.label, std::to_string(1000 + j));
        EXPECT_EQ(stageOfAge(model, 0, pseudo.age), j)
            << "a pseudo-specimen falls back into its own fine stage";
    }
    // Fine stage 5 of the range 10 to 20, the fifth empty stage of the first species.
    const Specimen& stage5 = data.specimens[4 + 4];
    EXPECT_EQ(hyla.specimenIndex[6], 8);
    EXPECT_EQ(stage5.label, "1005");
    EXPECT_NEAR(stage5.age, 10.25125628, 5e-9);
    EXPECT_NEAR(stage5.relativeAge, 0.02512563, 5e-9);
    EXPECT_EQ(stage5.speciesName, "Hyla");
    EXPECT_EQ(stage5.speciesIndex, 0);

    // The second species' pseudo-specimens follow those of the first.
    const Species& other = data.species[1];
    ASSERT_EQ(other.specimenCount(), 200);
    EXPECT_EQ(other.specimenIndex[2], 4 + 198);
    EXPECT_EQ(data.specimens[4 + 198].speciesName, "Other");
    EXPECT_EQ(static_cast<int>(data.specimens.size()), 4 + 2 * 198);
    EXPECT_EQ(data.shapes.size(), 4 + 2 * 198);
    EXPECT_EQ(data.configurationCount, 4);
    updateConfigurationCount(data, true);
    EXPECT_EQ(data.configurationCount, 400);
}

TEST(Interpolation, AFullySampledSpeciesGetsNoPseudoSpecimen) {
    Dataset data = fullySampledSpecies();
    computeAgeRanges(data);
    StageModel model;
    const FineStageTables tables = estimateFineStages(data, model, true);
    // Ages 0 and 1 share fine stage 0 and contribute their mean.
    EXPECT_EQ(tables.shape(0, 0)[0].x, 0.5);
    for (int s = 1; s < kFineStageCount; ++s) {
        ASSERT_EQ(tables.shape(0, s)[0].x, s + 1.0) << "stage " << s;
    }
    interpolateOntogenies(data, model, true);
    EXPECT_EQ(data.species[0].specimenCount(), 201);
    EXPECT_EQ(data.specimens.size(), 201u);
}

TEST(Interpolation, ReplaceModeRebuildsEverySpeciesFromTwoHundredPseudoSpecimens) {
    Dataset data = fullySampledSpecies();
    data.shapes[101][0].x = 111.0; // a bump in fine stage 100
    addSpecimen(data, "Hyla", 10.0, {{1.0, 0.0, 0.0}});
    addSpecimen(data, "Hyla", 20.0, {{0.0, 1.0, 0.0}});
    computeAgeRanges(data);
    computeRelativeAges(data);
    StageModel model;
    interpolateOntogenies(data, model, false);
    updateConfigurationCount(data, false);

    ASSERT_EQ(data.specimens.size(), 400u);
    ASSERT_EQ(data.shapes.size(), 400);
    EXPECT_EQ(data.configurationCount, 400);
    for (int s = 0; s < 2; ++s) {
        const Species& species = data.species[static_cast<std::size_t>(s)];
        ASSERT_EQ(species.specimenCount(), 200);
        EXPECT_EQ(species.minAgeSpecimen, 200 * s);
        EXPECT_EQ(species.maxAgeSpecimen, 200 * s + 199);
        for (int j = 0; j < kFineStageCount; ++j) {
            const int record = species.specimenIndex[static_cast<std::size_t>(j)];
            ASSERT_EQ(record, 200 * s + j);
            ASSERT_EQ(data.specimens[static_cast<std::size_t>(record)].label, std::to_string(1000 + j));
            ASSERT_EQ(data.specimens[static_cast<std::size_t>(record)].speciesName, species.name);
        }
    }
    EXPECT_EQ(data.species[1].minAge, 10.0);
    EXPECT_EQ(data.species[1].maxAge, 20.0);
    EXPECT_EQ(data.specimens[200].age, 10.0);

    // Fine stages 0 and 199 lack a neighbour on one side and keep their sampled means; every
    // other stage of the fully sampled species is replaced by the mean of its neighbours, which
    // smooths the bump away.
    EXPECT_EQ(data.shapes[0][0].x, 0.5);
    EXPECT_EQ(data.shapes[199][0].x, 200.0);
    EXPECT_EQ(data.shapes[200][0].x, 1.0);
    EXPECT_EQ(data.shapes[399][0].y, 1.0);
    EXPECT_GT(data.shapes[100][0].x, 101.0);
    EXPECT_LT(data.shapes[100][0].x, 105.0);
    EXPECT_NEAR(data.shapes[50][0].x, 51.0, 1e-6);
}

// Replace mode estimates a few species at a time, reading the records it replaces until the last
// species is done: each of eleven species (more than one round) gets the records it gets alone.
TEST(Interpolation, ReplaceModeGivesEachSpeciesWhatItGetsAlone) {
    const auto speciesData = [](Dataset& data, int s) {
        const std::string name = "Sp" + std::to_string(s);
        for (int m = 0; m < 4; ++m) {
            addSpecimen(data, name, m * (s + 1.0), {{m + 0.1 * s, m * m - 1.0 * s, 0.0}});
        }
    };
    const auto replaced = [](Dataset& data) {
        computeAgeRanges(data);
        computeRelativeAges(data);
        StageModel model;
        interpolateOntogenies(data, model, false);
        updateConfigurationCount(data, false);
    };
    constexpr int kSpecies = 11;
    Dataset all = emptyDataset(1, 2);
    for (int s = 0; s < kSpecies; ++s) {
        speciesData(all, s);
    }
    replaced(all);
    ASSERT_EQ(all.specimens.size(), std::size_t{kSpecies * kFineStageCount});
    ASSERT_EQ(all.shapes.size(), kSpecies * kFineStageCount);
    for (int s = 0; s < kSpecies; ++s) {
        SCOPED_TRACE(s);
        Dataset alone = emptyDataset(1, 2);
        speciesData(alone, s);
        replaced(alone);
        const Species& species = all.species[static_cast<std::size_t>(s)];
        EXPECT_EQ(species.minAgeSpecimen, s * kFineStageCount);
        EXPECT_EQ(species.maxAgeSpecimen, s * kFineStageCount + kFineStageCount - 1);
        for (int j = 0; j < kFineStageCount; ++j) {
            const int record = species.specimenIndex[static_cast<std::size_t>(j)];
            ASSERT_EQ(record, s * kFineStageCount + j);
            const Specimen& specimen = all.specimens[static_cast<std::size_t>(record)];
            ASSERT_EQ(specimen.age, alone.specimens[static_cast<std::size_t>(j)].age);
            ASSERT_EQ(specimen.speciesName, species.name);
            ASSERT_EQ(all.shapes[record][0].x, alone.shapes[j][0].x);
            ASSERT_EQ(all.shapes[record][0].y, alone.shapes[j][0].y);
        }
    }
}

TEST(Interpolation, PseudoSpecimenOfFineStageFive) {
    Species species;
    species.name = "Bufo arenarum";
    species.id = 3;
    species.minAge = 10.0;
    species.maxAge = 20.0;
    const Specimen pseudo = makePseudoSpecimen(species, 5);
    EXPECT_NEAR(pseudo.age, 10.25125628, 5e-9);
    EXPECT_NEAR(pseudo.relativeAge, 0.02512563, 5e-9);
    EXPECT_EQ(pseudo.label, "1005");
    EXPECT_EQ(pseudo.speciesName, "Bufo arenarum");
    EXPECT_EQ(pseudo.speciesIndex, 3);
    EXPECT_EQ(makePseudoSpecimen(species, 199).age, 20.0);
}

} // namespace
} // namespace vorlan
