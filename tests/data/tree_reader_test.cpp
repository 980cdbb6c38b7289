/*
 * Reads small parenthesised trees against data sets of named species and compares the resulting
 * node arrays, or the error text, with values worked out by hand. Leaves take the numbers of their
 * species in the data set, and internal nodes are numbered after them in the order their opening
 * brackets appear, so the root's number equals the number of species. The parent, child and
 * sibling arrays describe the same tree from different sides, and nodeOrder lists internal nodes
 * so that children come before their parents. The last test feeds malformed trees and expects the
 * complete message.
 */
#include "data/tree_reader.h"

#include "common/test_data.h"
#include "core/error_text.h"
#include "data/tps_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vorlan {
namespace {

using testing::errorText;

// The position of a name in this list is the leaf number the tests expect: with {"A", "B", "C"}, C
// is leaf 2 wherever it stands in the tree text.
Dataset speciesData(const std::vector<std::string>& names) {
    return testing::datasetOfSpecies(names, 1, 2);
}

Tree readTreeText(const std::string& text, const Dataset& data) {
    std::istringstream in(text);
    return readTree(in, "test.tre", data);
}

TEST(TreeReader, NumbersTheWorkedExampleOfThreeSpecies) {
    const Tree tree = readTreeText("tread\n((C A) B);\n", speciesData({"A", "B", "C"}));
    EXPECT_EQ(tree.terminalCount, 3);
    EXPECT_EQ(tree.nodeCount, 5);
    EXPECT_EQ(tree.internalCount, 2);
    // The outer bracket is node 3 and (C A) is node 4, so A and C have parent 4, B and node 4 have
    // parent 3, and the root has -1.
    EXPECT_EQ(tree.parent, (std::vector<int>{4, 3, 4, -1, 3}));
    // Children are linked by increasing number, not in file order: node 4 starts with A (0)
    // although C is written first, and nextSibling leads from 0 to 2. An absent child or sibling
    // is -9, unlike the root's parent.
    EXPECT_EQ(tree.firstChild, (std::vector<int>{-9, -9, -9, 1, 0}));
    EXPECT_EQ(tree.nextSibling, (std::vector<int>{2, 4, -9, -9, -9}));
    EXPECT_EQ(tree.nodeOrder, (std::vector<int>{4, 3}));
    // Unlike the arrays above, treeName keeps the order of the names in the file.
    EXPECT_EQ(tree.treeName, (std::vector<std::string>{"C", "A", "B"}));
}

TEST(TreeReader, NumbersTheWorkedExampleOfFourSpecies) {
    const Tree tree = readTreeText("tread\n((B A) (D C));\n", speciesData({"A", "B", "C", "D"}));
    EXPECT_EQ(tree.parent, (std::vector<int>{5, 5, 6, 6, -1, 4, 4}));
    EXPECT_EQ(tree.firstChild, (std::vector<int>{-9, -9, -9, -9, 5, 0, 2}));
    EXPECT_EQ(tree.nextSibling, (std::vector<int>{1, -9, 3, -9, -9, 6, -9}));
    EXPECT_EQ(tree.nodeOrder, (std::vector<int>{5, 6, 4}));
    // The pair agrees with the links: firstChild[4] is 5 and nextSibling[5] is 6.
    EXPECT_EQ(tree.children(4), (std::array<int, 2>{5, 6}));
}

// Lines before "tread" are skipped, whatever follows it on its line is not read, and blanks of
// any kind separate the names.
TEST(TreeReader, FindsTheTreeAfterTheTreadLine) {
    const Tree tree = readTreeText("xread\n2 4\nTREAD (X Y);\r\n\t(A\r\n(B\v(C\fD)));\n",
                                   speciesData({"A", "B", "C", "D"}));
    // The nested tree gives root 4, (B (C D)) 5 and (C D) 6; X and Y from the tread line leave no
    // trace, and TREAD in capitals is accepted.
    EXPECT_EQ(tree.parent, (std::vector<int>{4, 5, 6, 6, -1, 4, 5}));
    EXPECT_EQ(tree.nodeOrder, (std::vector<int>{6, 5, 4}));
}

// Children of a node are counted in rounds from the leaves: a node joins the round after its
// highest child, and each round lists its nodes in increasing number.
TEST(TreeReader, OrdersInternalNodesFromTheLeavesUp) {
    // Round one takes 9, 11 and 12, whose children are leaves; 10 waits for 11, 8 waits for 10,
    // and root 7 comes last. Node 12 therefore precedes 10 although its number is higher.
    const Tree tree =
        readTreeText("tread\n(((A B) (C (D E))) (F G));", speciesData({"A", "B", "C", "D", "E", "F", "G"}));
    // Nodes: root 7, ((A B) (C (D E))) 8, (A B) 9, (C (D E)) 10, (D E) 11, (F G) 12.
    EXPECT_EQ(tree.nodeOrder, (std::vector<int>{9, 11, 12, 10, 8, 7}));
    EXPECT_EQ(tree.children(8), (std::array<int, 2>{9, 10}));
    EXPECT_EQ(tree.children(10), (std::array<int, 2>{2, 11}));
}

TEST(TreeReader, ReadsADeepCaterpillarTree) {
    // With 3000 leaves there are 2999 nested brackets, numbered from 3000 at the root to 5998 at
    // the deepest. The deepest holds the last two leaves, so it is the parent of leaf 2999, comes
    // first in nodeOrder, and the root comes last.
    const int S = 3000;
    std::vector<std::string> names;
    std::string text = "tread\n";
    for (int i = 0; i < S - 1; ++i) {
        names.push_back("s" + std::to_string(i));
        text += "(s" + std::to_string(i) + " ";
    }
    names.push_back("s" + std::to_string(S - 1));
    text += names.back() + std::string(static_cast<std::size_t>(S - 1), ')') + ";";
    const Tree tree = readTreeText(text, speciesData(names));
    EXPECT_EQ(tree.nodeCount, 2 * S - 1);
    EXPECT_EQ(tree.nodeOrder.front(), 2 * S - 2);
    EXPECT_EQ(tree.nodeOrder.back(), S);
    EXPECT_EQ(tree.parent[static_cast<std::size_t>(S - 1)], 2 * S - 2);
}

TEST(TreeReader, ReadsTheExampleTree) {
    // Binary mode hands the files' line ends to the readers unchanged on each platform.
    std::ifstream dataFile(VORLAN_EXAMPLES_DIR "/dolphins_gpa.tps", std::ios::binary);
    std::ifstream treeFile(VORLAN_EXAMPLES_DIR "/dolphins.tre", std::ios::binary);
    ASSERT_TRUE(dataFile.is_open() && treeFile.is_open());
    const Dataset data = readDataFile(dataFile, "dolphins_gpa.tps", RunSettings{});
    const Tree tree = readTree(treeFile, "dolphins.tre", data);
    // Species: Delphinapterus 0, Globicephala 1, Lagenorhynchus 2, Phocoena 3, Stenella 4.
    EXPECT_EQ(tree.root(), 5);
    // The arrays stand for ((Delphinapterus Phocoena) (Lagenorhynchus (Globicephala Stenella))):
    // nodes 6 and 8 have two leaves each, 7 joins leaf 2 to node 8, and 5 joins 6 to 7.
    EXPECT_EQ(tree.parent, (std::vector<int>{6, 8, 7, 6, 8, -1, 5, 5, 7}));
    EXPECT_EQ(tree.nodeOrder, (std::vector<int>{6, 8, 7, 5}));
}

TEST(TreeReader, ReportsEveryProblem) {
    const Dataset data = speciesData({"A", "B", "C", "D"});
    // This line stands alone when the text ends early or has no leaves, and follows the specific
    // message when a name is unknown or too long. The later checks of counts, repeats and branches
    // do not add it.
    const std::string problems = "\nProblems while reading the tree";
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // Some cases also fix the order of the checks. One leaf more repeats A but is reported by its
    // count of 5, so counts are compared before repeats are looked for; the repeat itself is
    // tested with four leaves. The polytomy has four different leaves, so it gets past both checks
    // and fails on its three branches. Names outside brackets are not counted, hence the 0 for A B
    // C D.
    const Case cases[] = {
        {"no tread line", "xread\n((A B) (C D));\n",
         "\nError. Tree file with wrong format. The first line should be 'tread' "},
        {"empty file", "", "\nError. Tree file with wrong format. The first line should be 'tread' "},
        {"tree on the tread line only", "tread ((A B) (C D));\n",
         "\nError. Tree file ends before the tree: it should follow the line with 'tread'"},
        {"end of file inside the tree", "tread\n((A B) (C D)", problems},
        {"semicolon inside the tree", "tread\n((A B) (C D);", problems},
        {"end of file inside a name", "tread\n((A B) (C D", problems},
        {"no leaves", "tread\n(());", problems},
        {"unknown name", "tread\n((A B) (C E));",
         "\n Name  E  in tree file does not match any name in tps file" + problems},
        {"comma is part of a name", "tread\n((A, B) (C D));",
         "\n Name  A,  in tree file does not match any name in tps file" + problems},
        {"names differ in case", "tread\n((a B) (C D));",
         "\n Name  a  in tree file does not match any name in tps file" + problems},
        {"name of 10000 characters", "tread\n((A B) (C " + std::string(10000, 'D') + "));",
         "\nError. A name in the tree file is longer than 299 characters" + problems},
        {"one leaf fewer", "tread\n((A B) C);",
         "\nError. Number of species in dataset (4) is different from number of species in tree file (3)"
         "\nSpecies names in tree file\nA\nB\nC\nSpecies names in tps file\nA\nB\nC\nD"},
        {"one leaf more", "tread\n((A B) (C (D A)));",
         "\nError. Number of species in dataset (4) is different from number of species in tree file (5)"
         "\nSpecies names in tree file\nA\nB\nC\nD\nA\nSpecies names in tps file\nA\nB\nC\nD"},
        {"not a tree", "tread\nA B C D;",
         "\nError. Number of species in dataset (4) is different from number of species in tree file (0)"
         "\nSpecies names in tree file\nSpecies names in tps file\nA\nB\nC\nD"},
        {"species named twice", "tread\n((A B) (C A));",
         "\nError. Species A appears more than once in the tree file"},
        {"polytomy", "tread\n((A B C) D);",
         "\nError. The tree is not fully dichotomous: a node has 3 branches (every node should have two)"},
        {"node of one branch", "tread\n(((A B) (C D)));",
         "\nError. The tree is not fully dichotomous: a node has 1 branches (every node should have two)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorText([&] { readTreeText(c.text, data); }), c.message);
    }
}

} // namespace
} // namespace vorlan
