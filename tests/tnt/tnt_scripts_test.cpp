/*
 * Compares the trees, landmark data and scripts written for TNT with their expected text,
 * character by character where the whole output matters. The landmark and ages scripts both embed
 * the tree, so its format recurs in their expectations. Blanks and line breaks are part of what is
 * checked, and a change in a writer's layout has to be made here too.
 */
#include "tnt/tnt_scripts.h"

#include "tnt_test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorlan {
namespace {

using testing::caterpillarTree;
using testing::datasetOfSpecies;
using testing::treeFromParents;

TEST(TntTree, WritesChildrenInNodeOrderAndLeavesTheRootOpen) {
    struct Case {
        const char* name;
        int terminalCount;
        std::vector<int> parents;
        const char* expected;
    };
    // In the first case root 3 joins terminal 2 and node 4, giving "(2 (0 1)4" with no closing
    // bracket for the root. Internal nodes carry their own number in a label such as 4_nd, while
    // terminals get a bare _nd.
    const Case cases[] = {
        {"internal node after its terminal sibling",
         3,
         {4, 4, 3, -1, 3},
         "tread (2=_nd (0=_nd 1=_nd )=4_nd  ; \n"},
        {"two species", 2, {2, 2, -1}, "tread (0=_nd 1=_nd  ; \n"},
        {"two cherries", 4, {5, 5, 6, 6, -1, 4, 4}, "tread ((0=_nd 1=_nd )=5_nd (2=_nd 3=_nd )=6_nd  ; \n"},
        {"internal node numbered before a terminal",
         4,
         {4, 5, 6, 6, -1, 4, 5},
         "tread (0=_nd (1=_nd (2=_nd 3=_nd )=6_nd )=5_nd  ; \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        writeTntTree(out, treeFromParents(c.terminalCount, c.parents));
        EXPECT_EQ(out.str(), c.expected);
    }
}

TEST(TntLandmarkData, WritesOneCharacterPerStageWithQuestionMarksForMissingStages) {
    Dataset data = datasetOfSpecies({"Alpha", "Beta"}, 2, 2);
    // Rows go by species, then stage: row 1 is Alpha's second stage and row 2 is Beta's first. A
    // missing stage still writes one question mark per landmark, and a bar separates the stages.
    ConfigurationTable stages(4, 2);
    stages[0][0] = {1.0, 2.0, 0.0};
    stages[0][1] = {3.0, -4.25, 0.0};
    markMissing(stages[1]);
    stages[2][0] = {0.5, 0.5, 9.0}; // z is not written in two dimensions
    stages[2][1] = {1.0, 1.0, 9.0};
    stages[3][0] = {2.0, 2.0, 0.0};
    // Six decimals are written, so 1e-7 comes out as 0.000000.
    stages[3][1] = {1e-7, 3.0, 0.0};
    std::ostringstream out;
    writeTntLandmarkData(out, data, stages, 2);
    EXPECT_EQ(out.str(), "\nmxram 300;\nxread\n2 2\n&[landmark 2d]"
                         "\nAlpha 1.000000,2.000000 3.000000,-4.250000 |? ? "
                         "\nBeta 0.500000,0.500000 1.000000,1.000000 |2.000000,2.000000 0.000000,3.000000 "
                         "\n;\n");
}

TEST(TntLandmarkData, WritesThreeCoordinatesInThreeDimensions) {
    Dataset data = datasetOfSpecies({"A"}, 1, 3);
    ConfigurationTable stages(1, 1);
    stages[0][0] = {1.0, 2.0, 3.5};
    std::ostringstream out;
    writeTntLandmarkData(out, data, stages, 1);
    EXPECT_EQ(out.str(), "\nmxram 300;\nxread\n1 1\n&[landmark 3d]\nA 1.000000,2.000000,3.500000 \n;\n");
}

TEST(TntLandmarkScript, LogsNodeNumbersThenTheLandmarkReport) {
    std::ostringstream out;
    writeTntLandmarkScript(out, treeFromParents(3, {4, 4, 3, -1, 3}));
    // The root's line repeats its number, while other internal nodes give their label and then
    // TNT's number; these are the "4 4" and "5_nd 6" forms that readTntNodeNumbers takes. The node
    // numbers go to trans.tmp before the log changes to chg_2melko.tmp for the landmark report.
    EXPECT_EQ(
        out.str(),
        "\n;tread (2=_nd (0=_nd 1=_nd )=4_nd  ; \n"
        "\nwarn-;\nsil=all;\nmacro=;\nreport-; \ncls;\ntable/7;\nclb;\ntplot];\n"
        "var: node_fl node_tn ;\nlog trans.tmp ;\n"
        "loop (ntax + 1) nnodes [0]\n set node_fl $$ttag #1 ; set node_tn #1 ; sil-all; if ('node_tn'!=root) "
        "quote $node_fl 'node_tn' ; else quote 'node_tn' 'node_tn' ; end;  sil=all;stop ; "
        "\nlog chg_2melko.tmp ;\nwarn-;\nlm show;\nsil-all;\n lm ;\n sil=;log/;\n quit ; ");
}

TEST(TntAgesScript, NamesSpeciesByNameAndIndex) {
    // The index is added to each name, not just to repeated ones. Otherwise "Alpha" at index 0
    // would become Alpha_0 and clash with the second species, which is now written as Alpha_0_1.
    Dataset data = datasetOfSpecies({"Alpha", "Alpha_0", "C"}, 1, 2);
    data.species[0].meanAgeAtOnset = 1.0;
    data.species[0].meanAgeAtOffset = 10.25;
    // Ages are written with three decimals; the double nearest to 0.0005 lies just above it and
    // rounds up to 0.001.
    data.species[1].meanAgeAtOnset = 0.0005;
    data.species[1].meanAgeAtOffset = 2.0;
    data.species[2].meanAgeAtOnset = -1.0;
    data.species[2].meanAgeAtOffset = 3.0;
    std::ostringstream out;
    writeTntAgesScript(out, data, treeFromParents(3, {4, 4, 3, -1, 3}));
    EXPECT_EQ(out.str(), "\n nstates 32 ; \n nstates cont ;\nxread\n2 3"
                         "\nAlpha_0 1.000 10.250\nAlpha_0_1 0.001 2.000\nC_2 -1.000 3.000"
                         "\n;tread (2=_nd (0=_nd 1=_nd )=4_nd  ; \n"
                         "\ncls ; clb; report- ; sil=all;\nlog cont.tmp; "
                         "\n macro=;\n var: arreglo [100] merreglo [100]  ;\n ; "
                         "\n iterrecs 0 0 arreglo  killrecs ; endrecs  ; "
                         "\n iterrecs 0 1 merreglo  killrecs ; endrecs  ; "
                         "\n loop=no 0 nnodes [0] ; "
                         "\n sil-all;  quote #no 'arreglo[#no]' 'merreglo[#no]' ;  sil=all; "
                         "\n stop; \n log/; \nzz;");
}

TEST(TntAgesScript, SizesItsArraysForEveryNodeOfLargeTrees) {
    struct Case {
        int species;
        const char* declaration;
    };
    // A tree of S species has 2S - 1 nodes, and the arrays have at least 100 places: 50 species
    // give 99 nodes and stay at 100, 51 need 101 and 60 need 119.
    const Case cases[] = {{50, "var: arreglo [100] merreglo [100]  ;"},
                          {51, "var: arreglo [101] merreglo [101]  ;"},
                          {60, "var: arreglo [119] merreglo [119]  ;"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.species);
        std::vector<std::string> names;
        for (int s = 0; s < c.species; ++s) {
            names.push_back("s" + std::to_string(s));
        }
        std::ostringstream out;
        writeTntAgesScript(out, datasetOfSpecies(names, 1, 2), caterpillarTree(c.species));
        EXPECT_NE(out.str().find(c.declaration), std::string::npos);
    }
}

TEST(TntNames, OnlyPlainNamesStandInAScriptAsTheyAre) {
    // Blanks, tabs, semicolons, ampersands, bytes outside ASCII and the empty name are refused;
    // letters, digits, slash, dot, hyphen and underscore pass.
    const std::pair<const char*, bool> cases[] = {
        {"run_offset_tree.svg", true},
        {"out/run-2.1_onset_tree.svg", true},
        {"_offset_tree.svg", true},
        {"my run_offset_tree.svg", false},
        {"results;v2_offset_tree.svg", false},
        {"a&b.svg", false},
        {"tab\there.svg", false},
        {"caf\xc3\xa9.svg", false},
        {"", false},
    };
    for (const auto& [name, plain] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(tntCanCarryName(name), plain);
    }
}

} // namespace
} // namespace vorlan
