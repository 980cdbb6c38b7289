// The simulator's model on a four-species tree worked by hand: where the planted changes put each
// ontogeny, the specimens that follow from it and the truth table that names them.
#include "ancestral_ontogeny.h"
#include "core/errors.h"
#include "data/tree_file.h"
#include "simulate_options.h"
#include "simulation.h"
#include "simulation_files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vorlan::simulate {
namespace {

// ((Alpha,Beta),(Gamma,Delta)): the nodes 0-3 are the species, the root 4, (Alpha,Beta) 5 and
// (Gamma,Delta) 6.
struct FourSpecies {
    std::vector<SampledSpecies> design = {{"Alpha", evenAges(5, 10.0, 50.0)},
                                          {"Beta", evenAges(5, 10.0, 50.0)},
                                          {"Gamma", evenAges(3, 0.0, 2.0)},
                                          {"Delta", evenAges(4, 5.0, 8.0)}};
    Dataset species = speciesOnly(design);
    Tree tree = readTree("((Alpha,Beta),(Gamma,Delta));");

    Tree readTree(const std::string& text) const {
        std::istringstream in(text);
        std::ostringstream notes;
        return readTreeFile(in, "four.nwk", species, notes);
    }
};

// Beta's offset two stages later; the branch above Gamma and Delta starts one stage earlier.
const std::vector<PlantedChange> kPlanted = {{"Beta", 0, 2}, {"Gamma+Delta", -1, 0}};

TEST(Simulation, PlantedChangesMoveTheOntogeniesBelowTheirBranch) {
    const FourSpecies four;
    const BranchChanges planted = plantChanges(four.tree, four.species, kPlanted);
    EXPECT_EQ(planted, (BranchChanges{{0, 0}, {0, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {-1, 0}}));

    // By hand: Alpha keeps the root's 0..8; Beta ends 2 steps of 1 later; the clade of Gamma and
    // Delta starts a step earlier, and they inherit its -1..8.
    const OntogenySpans spans = ontogenySpans(four.tree, planted);
    EXPECT_EQ(spans.onset, (std::vector<double>{0, 0, -1, -1, 0, 0, -1}));
    EXPECT_EQ(spans.offset, (std::vector<double>{8, 10, 8, 8, 8, 8, 8}));
}

TEST(Simulation, ASpeciesAtAnAgeHasTheAncestralShapeAtItsPlaceInItsSpan) {
    const FourSpecies four;
    const OntogenySpans spans = ontogenySpans(four.tree, plantChanges(four.tree, four.species, kPlanted));
    NormalDraws draws(7);
    const AncestralOntogeny ontogeny = makeAncestralOntogeny(6, 2, draws);
    const SimulationSettings noiseless{.landmarkCount = 6, .dimensionCount = 2, .noise = 0.0, .seed = 7};
    const Dataset data = simulateSpecimens(four.design, spans, ontogeny, noiseless, draws);
    ASSERT_EQ(data.specimensRead, 17);

    ConfigurationTable expected(1, 6);
    const auto expectShapeAt = [&](int record, double t) {
        shapeAt(ontogeny, t, expected[0]);
        for (int l = 0; l < 6; ++l) {
            EXPECT_DOUBLE_EQ(data.shapes[record][static_cast<std::size_t>(l)].x,
                             expected[0][static_cast<std::size_t>(l)].x)
                << "record " << record << ", time " << t;
            EXPECT_DOUBLE_EQ(data.shapes[record][static_cast<std::size_t>(l)].y,
                             expected[0][static_cast<std::size_t>(l)].y);
        }
    };
    expectShapeAt(4, 8.0);   // Alpha's oldest ends where the root ends
    expectShapeAt(9, 10.0);  // Beta's oldest goes two stages further
    expectShapeAt(7, 5.0);   // Beta at age 30, half its range: halfway through 0..10
    expectShapeAt(10, -1.0); // Gamma's youngest starts a stage before the root
    expectShapeAt(16, 8.0);  // Delta's oldest
    EXPECT_EQ(data.specimens[9].identifier, "Beta/5");
    EXPECT_EQ(data.specimens[9].age, 50.0);

    // Noise as a share of centroid size: a share of 0.01 moves coordinates by about 1 % of it.
    const SimulationSettings noisy{.landmarkCount = 6, .dimensionCount = 2, .noise = 0.01, .seed = 7};
    const Dataset jittered = simulateSpecimens(four.design, spans, ontogeny, noisy, draws);
    double squares = 0.0;
    for (int record = 0; record < 17; ++record) {
        for (int l = 0; l < 6; ++l) {
            const double dx = jittered.shapes[record][static_cast<std::size_t>(l)].x -
                              data.shapes[record][static_cast<std::size_t>(l)].x;
            squares += dx * dx /
                       (0.01 * 0.01 * centroidSize(data.shapes[record]) * centroidSize(data.shapes[record]));
        }
    }
    EXPECT_NEAR(squares / (17 * 6), 1.0, 0.35);
}

TEST(Simulation, TheTruthTableNamesThePlantedChangesAsARunNamesItsOwn) {
    const FourSpecies four;
    std::ostringstream csv;
    writeTruthTable(csv, four.tree, four.species, plantChanges(four.tree, four.species, kPlanted));
    EXPECT_EQ(csv.str(),
              "parent,child,child_is_species,onset_change,offset_change,kind,onset_term,offset_term\r\n"
              "IntNod5,Alpha,TRUE,0,0,no change,,\r\n"
              "IntNod4,IntNod5,FALSE,0,0,no change,,\r\n"
              "IntNod5,Beta,TRUE,0,2,offset later,,hypermorphosis\r\n"
              "IntNod6,Gamma,TRUE,0,0,no change,,\r\n"
              "IntNod4,IntNod6,FALSE,-1,0,onset earlier,predisplacement,\r\n"
              "IntNod6,Delta,TRUE,0,0,no change,,\r\n");
}

// TNT numbers from each terminal upwards: in (Alpha,((Beta,Gamma),Delta)) Beta's walk meets
// (Beta,Gamma) first.
TEST(Simulation, InternalNodesAreNumberedAsTntNumbersThem) {
    const FourSpecies four;
    const Tree tree = four.readTree("(Alpha,((Beta,Gamma),Delta));");
    const std::vector<int> numbers = tntNodeNumbers(tree);
    const int betaGamma = tree.parent[1];
    EXPECT_EQ(numbers[static_cast<std::size_t>(tree.root())], 4);
    EXPECT_EQ(numbers[static_cast<std::size_t>(betaGamma)], 5);
    EXPECT_EQ(numbers[static_cast<std::size_t>(tree.parent[static_cast<std::size_t>(betaGamma)])], 6);
}

TEST(Simulation, RefusesBranchesThatCannotCarryAChange) {
    const FourSpecies four;
    const std::vector<std::pair<std::vector<PlantedChange>, std::string>> cases = {
        {{{"Omega", 0, 1}}, "\"Omega\", which is not a species of the tree"},
        {{{"Alpha+Gamma", 0, 1}}, "is the whole tree"},
        {{{"Beta", 0, 1}, {"Beta", 1, 0}}, "is given a change twice"},
        {{{"Beta", 9, 0}}, "would end its ontogeny before it starts"},
        {{{"Beta", 3, -5}}, "(onset +3, offset -5) would end its ontogeny"},
    };
    for (const auto& [planted, message] : cases) {
        try {
            plantChanges(four.tree, four.species, planted);
            ADD_FAILURE() << message;
        } catch (const RunError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

TEST(SimulateOptions, ReadsChangesAndRefusesWrongValues) {
    const SimulateOptions options =
        parseSimulateOptions({"--tree", "t.nwk", "--out", "sim", "--change", "Beta:0:+2", "--change",
                              "Gamma+Delta:-1:0", "--ages", "2:30"});
    ASSERT_EQ(options.changes.size(), 2u);
    EXPECT_EQ(options.changes[1].branch, "Gamma+Delta");
    EXPECT_EQ(options.changes[1].onset, -1);
    EXPECT_EQ(options.changes[0].offset, 2);
    EXPECT_EQ(options.oldest, 30.0);
    for (const std::vector<std::string>& wrong :
         std::vector<std::vector<std::string>>{{"--tree", "t.nwk", "--out", "sim", "--change", "Beta:2"},
                                               {"--tree", "t.nwk", "--out", "sim", "--change", ":1:2"},
                                               {"--tree", "t.nwk", "--out", "sim", "--noise", "-0.1"},
                                               {"--tree", "t.nwk", "--out", "sim", "--ages", "30:2"},
                                               {"--tree", "t.nwk", "--out", "sim", "--specimens", "1"},
                                               {"--tree", "t.nwk"},
                                               {"--out", "sim", "--bogus"}}) {
        EXPECT_THROW(parseSimulateOptions(wrong), RunError) << wrong.back();
    }
}

} // namespace
} // namespace vorlan::simulate
