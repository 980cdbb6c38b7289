/*
 * Runs the ontogeny preparation on generated, example and hand-built datasets and checks its
 * result through the dataset, the stage model and the returned backup. The parameterised tests run
 * once with the read specimens kept and once with them replaced, and share a helper that demands a
 * configuration and a present mean for each species and stage. Another test restores a replicate
 * from the backup and compares its means with the first run's. The last two tests expect a
 * RunError when a species cannot be divided or a stage stays empty.
 */
#include "stages/ontogeny_preparation.h"

#include "core/errors.h"
#include "data/tps_reader.h"
#include "stages/age_ranges.h"
#include "stages/data_backup.h"
#include "stages/stage_division.h"
#include "stages_test_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan {
namespace {

using testing::addSpecimen;
using testing::emptyDataset;
using testing::generateOntogenies;

RunSettings settingsFor(bool keepSpecimens) {
    RunSettings settings;
    settings.keepSpecimens = keepSpecimens;
    return settings;
}

// Every species lists at least one configuration in every analysis stage, and its stage means
// are therefore all present.
void expectEveryStageHeld(const Dataset& data, const StageModel& model) {
    // A failed ASSERT leaves this helper but not the calling test, which goes on with its own
    // checks.
    ASSERT_EQ(model.stageCount, kAnalysisStageCount);
    ASSERT_EQ(model.means.size(), data.speciesCount() * kAnalysisStageCount);
    for (int s = 0; s < data.speciesCount(); ++s) {
        std::vector<int> held(kAnalysisStageCount, 0);
        for (const int record : data.species[static_cast<std::size_t>(s)].specimenIndex) {
            const int stage = data.specimens[static_cast<std::size_t>(record)].stage;
            // A record without a stage carries -1, so this has to be ruled out before the stage is
            // used as an index into held.
            ASSERT_GE(stage, 0);
            ++held[static_cast<std::size_t>(stage)];
        }
        for (int k = 0; k < kAnalysisStageCount; ++k) {
            EXPECT_GT(held[static_cast<std::size_t>(k)], 0) << "species " << s << " stage " << k;
            EXPECT_FALSE(isMissing(model.mean(s, k))) << "species " << s << " stage " << k;
        }
    }
}

// A pseudo-specimen of fine stage j belongs to analysis stage j / 25.
void expectPseudoSpecimensInTheirStages(const Dataset& data, int firstPseudo) {
    for (int record = firstPseudo; record < data.configurationCount; ++record) {
        const Specimen& pseudo = data.specimens[static_cast<std::size_t>(record)];
        // Labels are 1000 plus the fine stage: 1060 is fine stage 60 and must lie in analysis
        // stage 60 / 25 = 2. std::stoi throws on a label that does not begin with a number, so
        // firstPseudo must point past any real records.
        const int fineStage = std::stoi(pseudo.label) - 1000;
        ASSERT_EQ(pseudo.stage, fineStage / 25) << "record " << record;
    }
}

// The generated ontogenies leave analysis stages empty in every species before interpolation.
TEST(GeneratedOntogenies, HaveGapsWiderThanAnAnalysisStage) {
    // Species count and seed are the same as in EveryAnalysisStageHoldsConfigurationsDespiteGaps,
    // so the gaps proved here are the ones the preparation has to fill there.
    Dataset data = generateOntogenies(7, 20240601u);
    computeAgeRanges(data);
    StageModel model;
    computeStageBounds(model, data, kAnalysisStageCount);
    assignStages(model, data);
    for (int s = 0; s < data.speciesCount(); ++s) {
        int empty = 0;
        for (int k = 0; k < kAnalysisStageCount; ++k) {
            // The flags lie species after species, eight to each: stage 2 of species 1 is entry 1
            // * 8 + 2 = 10.
            empty += model.observed[static_cast<std::size_t>(s * kAnalysisStageCount + k)] == 0 ? 1 : 0;
        }
        // The two ends fall in stages 0 and 7, a cluster at 15 to 20 % of the range in stage 1 and
        // one at 70 to 75 % in stage 5. At most four of the eight stages are therefore filled.
        EXPECT_GE(empty, 3) << "species " << s;
    }
}

// The parameter is the keepSpecimens setting: true adds pseudo-specimens to the read ones, false
// puts pseudo-specimens in their place.
class OntogenyPreparation : public ::testing::TestWithParam<bool> {};

TEST_P(OntogenyPreparation, EveryAnalysisStageHoldsConfigurationsDespiteGaps) {
    const bool keepSpecimens = GetParam();
    Dataset data = generateOntogenies(7, 20240601u);
    // The preparation changes data in place, so the state as read is copied first for the later
    // comparisons.
    const Dataset read = data;
    StageModel model;
    std::ostringstream console;
    const DataBackup backup = prepareOntogenies(data, model, settingsFor(keepSpecimens), console);

    EXPECT_EQ(console.str(), "\nPre-processing...");
    // The backup counts the read specimens in both modes, even when none of them is left in data.
    EXPECT_EQ(backup.realSpecimenCount(), read.configurationCount);
    expectEveryStageHeld(data, model);
    // The specimen table, the shapes and configurationCount describe the same records and have to
    // grow or shrink together.
    EXPECT_EQ(static_cast<int>(data.specimens.size()), data.configurationCount);
    EXPECT_EQ(data.shapes.size(), data.configurationCount);

    if (keepSpecimens) {
        int total = 0;
        for (std::size_t s = 0; s < data.species.size(); ++s) {
            const Species& species = data.species[s];
            total += species.specimenCount();
            const std::vector<int>& real = read.species[s].specimenIndex;
            // Real records stay at the front of the species' list in the order they were read, and
            // pseudo-specimens follow them. The loop below relies on this when it starts at
            // real.size().
            ASSERT_TRUE(std::equal(real.begin(), real.end(), species.specimenIndex.begin()));
            for (std::size_t i = real.size(); i < species.specimenIndex.size(); ++i) {
                const int label =
                    std::stoi(data.specimens[static_cast<std::size_t>(species.specimenIndex[i])].label);
                // Labels 1000 and 1199 would be fine stages 0 and 199. The youngest and the oldest
                // real specimen already occupy these, so no pseudo-specimen may be made for them.
                EXPECT_TRUE(label > 1000 && label < 1199) << "ends are sampled: " << label;
            }
        }
        EXPECT_EQ(data.configurationCount, total);
        expectPseudoSpecimensInTheirStages(data, read.configurationCount);
    } else {
        // Each species ends up with one record per fine stage, 8 * 25 = 200, which makes 1400 for
        // seven species. All of them are pseudo-specimens, so the label check starts at record 0.
        EXPECT_EQ(data.configurationCount, data.speciesCount() * 200);
        expectPseudoSpecimensInTheirStages(data, 0);
    }
}

// The real example: many specimens share an age (every adult is 120), and some species have no
// specimen for long stretches of their fetal ages.
TEST_P(OntogenyPreparation, EveryAnalysisStageOfTheExampleHoldsConfigurations) {
    std::ifstream file(std::string(VORLAN_EXAMPLES_DIR) + "/dolphins_gpa.tps", std::ios::binary);
    ASSERT_TRUE(file.is_open());
    Dataset data = readDataFile(file, "dolphins_gpa.tps", RunSettings{});
    StageModel model;
    std::ostringstream console;
    prepareOntogenies(data, model, settingsFor(GetParam()), console);
    expectEveryStageHeld(data, model);
}

TEST_P(OntogenyPreparation, MoreThanOneHundredSpeciesWork) {
    const bool keepSpecimens = GetParam();
    Dataset data = emptyDataset(2, 2);
    for (int s = 0; s < 130; ++s) {
        const std::string name = "sp" + std::to_string(s);
        const double start = s;
        // Ages s, s + 3 and s + 9 give stages 1.125 wide, so the three specimens fall in stages 0,
        // 2 and 7, and the other five must be filled by interpolation.
        for (const double age : {start, start + 3.0, start + 9.0}) {
            addSpecimen(data, name, age, {{age, 1.0, 0.0}, {1.0, age * 0.5, 0.0}});
        }
    }
    StageModel model;
    std::ostringstream console;
    prepareOntogenies(data, model, settingsFor(keepSpecimens), console);
    EXPECT_EQ(model.speciesCount, 130);
    expectEveryStageHeld(data, model);
    // The preparation also leaves a saved copy of the means, one for each species and stage: 130 *
    // 8 = 1040.
    EXPECT_EQ(model.savedMeans.size(), 130 * 8);
}

// A replicate rebuilt from the backup on its own objects reproduces the run's means exactly.
TEST_P(OntogenyPreparation, RebuildingFromTheBackupReproducesTheStageMeans) {
    const bool keepSpecimens = GetParam();
    Dataset data = generateOntogenies(5, 7u);
    StageModel model;
    std::ostringstream console;
    const DataBackup backup = prepareOntogenies(data, model, settingsFor(keepSpecimens), console);

    Dataset replicate;
    restoreDataTables(backup, replicate);
    // Before the rebuild the replicate holds just the real records, whichever mode the first run
    // used.
    ASSERT_EQ(replicate.configurationCount, backup.realSpecimenCount());
    StageModel replicateModel;
    FineStageTables fineStages;
    // The replicate has its own dataset, model and fine-stage tables, so nothing left over in the
    // first run's objects can make the means agree.
    rebuildOntogenies(replicate, replicateModel, fineStages, keepSpecimens);
    EXPECT_EQ(replicate.configurationCount, data.configurationCount);
    ASSERT_EQ(replicateModel.means.size(), model.means.size());
    for (int i = 0; i < model.means.size(); ++i) {
        // Generated shapes have four landmarks in two dimensions, so z is not compared. The
        // comparison has no tolerance, and a NaN on either side would fail it.
        for (int l = 0; l < 4; ++l) {
            ASSERT_EQ(replicateModel.means[i][static_cast<std::size_t>(l)].x,
                      model.means[i][static_cast<std::size_t>(l)].x);
            ASSERT_EQ(replicateModel.means[i][static_cast<std::size_t>(l)].y,
                      model.means[i][static_cast<std::size_t>(l)].y);
        }
    }
}

// The generator turns the parameter into a readable test name; such names must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(BothModes, OntogenyPreparation, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                             return mode.param ? std::string("KeepSpecimens")
                                               : std::string("ReplaceSpecimens");
                         });

TEST(OntogenyPreparationErrors, ASpeciesWithoutAnAgeRangeEndsTheRunWithItsName) {
    struct Case {
        const char* name;
        std::vector<double> ages;
    };
    // Both cases leave the youngest and the oldest age equal, so there is no range to cut, and
    // both must give the same message.
    const std::vector<Case> cases = {{"shared age", {4.0, 4.0, 4.0}}, {"single specimen", {4.0}}};
    for (const bool keepSpecimens : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (keepSpecimens ? " keep" : " replace"));
            Dataset data = emptyDataset(1, 2);
            // Bufo comes first and has a proper range, so the error has to name the species at
            // fault and not simply the first one.
            for (const double age : {0.0, 5.0, 10.0}) {
                addSpecimen(data, "Bufo", age, {{age, 0.0, 0.0}});
            }
            for (const double age : c.ages) {
                addSpecimen(data, "Rhinella arenarum", age, {{age, 1.0, 0.0}});
            }
            // Hyla has a single specimen and could not be divided either. The message must still
            // name Rhinella arenarum, which was registered before it.
            addSpecimen(data, "Hyla", 1.0, {{0.0, 0.0, 0.0}});
            StageModel model;
            std::ostringstream console;
            try {
                prepareOntogenies(data, model, settingsFor(keepSpecimens), console);
                // Reached when nothing was thrown; without it the test would pass silently.
                ADD_FAILURE() << "the run went on";
            } catch (const RunError& error) {
                EXPECT_EQ(std::string(error.what()),
                          "\nError. All specimens of species Rhinella arenarum have the "
                          "same age: its ontogeny cannot be divided into stages");
            }
        }
    }
}

TEST(OntogenyPreparationErrors, AnyOtherEmptyStageEndsTheRunToo) {
    Dataset data = emptyDataset(1, 2);
    addSpecimen(data, "Bufo", 0.0, {{0.0, 0.0, 0.0}});
    addSpecimen(data, "Bufo", 10.0, {{1.0, 0.0, 0.0}});
    StageModel model;
    interpolateDataSet(data, model, settingsFor(true));
    data.specimens[0].age = -1.0; // no longer inside the range its stages are cut from
    // Drops from the list what the interpolation appended after the two read records, which leaves
    // two entries for eight stages.
    data.species[0].specimenIndex.resize(2);
    EXPECT_THROW(divideIntoAnalysisStages(data, model), RunError);
}

} // namespace
} // namespace vorlan
