// Files of many trees read one tree at a time: statements cut at the right ";", the burn-in and
// the limit, and a tree that cannot be used named with its place in the file.
#include "data/tree_set_reader.h"

#include "common/test_data.h"
#include "core/error_text.h"
#include "data/tree_file.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorlan {
namespace {

using testing::errorText;

// The dataset is built at the first call and lives to the end of the program, so the reference
// stays good for a reader or tree that outlasts one helper.
const Dataset& fourSpecies() {
    static const Dataset data = testing::datasetOfSpecies({"A", "B", "C", "D"}, 1, 2);
    return data;
}

// The parents of every tree taken, in order.
std::vector<std::vector<int>> parentsOf(const std::string& text, TreeSetChoice choice, bool prune = false) {
    // The reader takes over the stream, so no local has to outlive it. The name "set.nwk" is the
    // one the expected error messages repeat.
    TreeSetReader reader(std::make_unique<std::istringstream>(text), "set.nwk", fourSpecies(),
                         TreeReading{.pruneLeaves = prune}, choice);
    std::vector<std::vector<int>> parents;
    std::ostringstream notes;
    Tree tree;
    // One Tree is handed to next again and again, so its parents are copied out before the
    // following call. An error in a later tree leaves through this loop, and the parents gathered
    // so far are lost with it.
    while (reader.next(tree, notes)) {
        parents.push_back(tree.parent);
    }
    return parents;
}

// The expected parents come from the single-tree reader, so the tests hold the two readers to the
// same node numbering without writing the numbers out.
std::vector<int> parentOf(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream notes;
    return readTreeFile(in, "one.nwk", fourSpecies(), notes).parent;
}

TEST(TreeSetReader, TakesTheTreesAfterTheBurninUpToTheLimit) {
    const std::string ab = "((A,B),(C,D))";
    const std::string ac = "((A,C),(B,D))";
    const std::string ad = "((A,D),(B,C))";
    // A ";" inside a comment or a quoted label does not end a tree.
    const auto all = parentsOf(ab + ";\n[tree 2; sampled] " + ac + ";\n" + ad + ";\n", {.all = true});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], parentOf(ab + ";"));
    EXPECT_EQ(all[1], parentOf(ac + ";"));
    EXPECT_EQ(all[2], parentOf(ad + ";"));
    // Of the three trees the burn-in of 1 skips ab, the limit of 1 takes ac, and ad is left
    // unread.
    const auto middle = parentsOf(ab + ";\n" + ac + ";\n" + ad + ";\n", {.burnin = 1, .limit = 1});
    ASSERT_EQ(middle.size(), 1u);
    EXPECT_EQ(middle[0], parentOf(ac + ";"));
    const auto nexus =
        parentsOf("#NEXUS\nBEGIN TREES;\n TRANSLATE 1 A, 2 B, 3 'C', 4 D;\n TREE t1 = ((1,3),(2,4));\n"
                  " TREE 'two;' = [&U] ((1,4),(3,2));\nEND;\n",
                  {.all = true});
    ASSERT_EQ(nexus.size(), 2u);
    EXPECT_EQ(nexus[0], parentOf(ac + ";"));
    // The tree ((1,4),(3,2)) translates to ((A,D),(C,B)). It matches ad although B and C are
    // swapped, because the order of two sister leaves does not change their parent.
    EXPECT_EQ(nexus[1], parentOf(ad + ";"));
}

TEST(TreeSetReader, NamesTheTreeThatCannotBeUsed) {
    const struct {
        const char* name;
        std::string text;
        TreeSetChoice choice;
        std::string message;
    } cases[] = {
        {"unreadable second tree",
         "((A,B),(C,D));\n((A,B),(C,D);\n",
         {.all = true},
         "\nError. The tree 2 of set.nwk cannot be read: line 2: \";\" before every parenthesis is closed"
         "\nProblems while reading the tree\n(in tree 2 of set.nwk)"},
        {"a leaf the data lack",
         "((A,B),(C,D));\n((A,B),(C,E));\n",
         {.all = true},
         "\n Name  E  in tree file does not match any name in tps file\nProblems while reading the tree"
         "\n(in tree 2 of set.nwk)"},
        {"a polytomy",
         "((A,B),(C,D));\n((A,B,C),D);\n",
         {.all = true},
         "\nError. The tree is not fully dichotomous: a node has 3 branches (every node should have two)"
         "\n(in tree 2 of set.nwk)"},
        {"burn-in past the end",
         "((A,B),(C,D));\n((A,B),(C,D));\n",
         {.burnin = 2, .all = true},
         "\nError. set.nwk holds 2 trees: none is left after a burn-in of 2"},
        {"no tree",
         "#NEXUS\nbegin taxa;\nend;\n",
         {.all = true},
         "\nError. The tree file set.nwk holds no tree"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorText([&] { parentsOf(c.text, c.choice); }), c.message);
    }
}

} // namespace
} // namespace vorlan
