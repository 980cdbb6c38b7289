// Leaves that name no species of the data, pruned or refused, in every tree notation.
#include "data/tree_file.h"

#include "common/test_data.h"
#include "core/error_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorlan {
namespace {

using testing::errorText;

Tree readText(const std::string& text, const Dataset& data, bool prune, std::ostream& notes) {
    std::istringstream in(text);
    return readTreeFile(in, "test.tre", data, notes, TreeReading{.pruneLeaves = prune});
}

// A pruned tree is the tree whose text has the leaves and the single-branch nodes edited out.
TEST(TreePruning, GivesTheTreeOfThePrunedText) {
    const Dataset data = testing::datasetOfSpecies({"A", "B", "C", "D"}, 1, 2);
    struct Case {
        const char* name;
        std::string published;
        std::string byHand;
        const char* removed;
    };
    const Case cases[] = {
        {"a leaf of a cherry", "((A,X),(B,(C,D)));", "(A,(B,(C,D)));", "X"},
        {"a whole clade", "(((A,B),(X,Y)),(C,D));", "((A,B),(C,D));", "X, Y"},
        {"the root's branch", "(X,((A,B),(C,D)));", "((A,B),(C,D));", "X"},
        {"nested single branches", "((A,(X,(Y,B))),(C,(D,Z)));", "((A,B),(C,D));", "X, Y, Z"},
        {"tread notation", "tread\n((A X) (B (C D)));\n", "tread\n(A (B (C D)));\n", "X"},
        {"NEXUS with translation",
         "#NEXUS\nbegin trees;\ntranslate 1 A, 2 B, 3 C, 4 D, 5 Q;\ntree t = ((1,5),(2,(3,4)));\nend;\n",
         "(A,(B,(C,D)));", "Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream notes;
        const Tree pruned = readText(c.published, data, true, notes);
        std::ostringstream none;
        const Tree byHand = readText(c.byHand, data, false, none);
        EXPECT_EQ(pruned.parent, byHand.parent);
        EXPECT_EQ(pruned.firstChild, byHand.firstChild);
        EXPECT_EQ(pruned.nextSibling, byHand.nextSibling);
        EXPECT_EQ(pruned.nodeOrder, byHand.nodeOrder);
        EXPECT_EQ(pruned.treeName, byHand.treeName);
        EXPECT_NE(notes.str().find(std::string("name no species of the data: ") + c.removed),
                  std::string::npos)
            << notes.str();
    }
}

TEST(TreePruning, WithoutTheOptionRefusesAndCountsTheLeaves) {
    const Dataset data = testing::datasetOfSpecies({"A", "B", "C", "D"}, 1, 2);
    for (const std::string text : {"((A,X),(B,(C,(D,Y))));", "tread\n((A X) (B (C (D Y))));\n"}) {
        SCOPED_TRACE(text);
        std::ostringstream notes;
        const std::string error = errorText([&] { readText(text, data, false, notes); });
        EXPECT_EQ(error, "\n Name  X  in tree file does not match any name in tps file"
                         "\nProblems while reading the tree");
        EXPECT_NE(notes.str().find("\nNote: run with --prune to drop the 2 leaves that have no data"),
                  std::string::npos)
            << notes.str();
    }
}

// A misspelt leaf leaves a species of the data without one: pruning would not help, and the note
// does not offer it.
TEST(TreePruning, DoesNotOfferPruningWhenASpeciesHasNoLeaf) {
    const Dataset data = testing::datasetOfSpecies({"A", "B", "C", "D"}, 1, 2);
    std::ostringstream notes;
    errorText([&] { readText("((A,X),(B,(C,Dd)));", data, false, notes); });
    EXPECT_EQ(notes.str().find("--prune"), std::string::npos) << notes.str();
}

// Pruning drops what the data lack; a species of the data that the tree lacks is still refused.
TEST(TreePruning, StillRefusesASpeciesMissingFromTheTree) {
    const Dataset data = testing::datasetOfSpecies({"A", "B", "C", "D"}, 1, 2);
    std::ostringstream notes;
    const std::string error = errorText([&] { readText("((A,X),(B,C));", data, true, notes); });
    EXPECT_EQ(error.rfind("\nError. Number of species in dataset (4) is different from number of species in "
                          "tree file (3)",
                          0),
              0u)
        << error;
}

} // namespace
} // namespace vorlan
