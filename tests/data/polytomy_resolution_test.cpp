// Polytomies resolved into every binary tree, or into a reproducible draw of them.
#include "data/polytomy_resolution.h"

#include "common/test_data.h"
#include "core/error_text.h"
#include "data/tree_file.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace vorlan {
namespace {

using testing::errorText;
using CladeSet = std::set<std::set<int>>;

// The six species become leaves 0 to 5, so a text must name all of A to F. The default limit of
// 100 is above the largest count in the exhaustive cases, 15, so those are listed in full and not
// drawn.
TreeResolutions resolve(const std::string& text, int limit = 100) {
    const Dataset data = testing::datasetOfSpecies({"A", "B", "C", "D", "E", "F"}, 1, 2);
    std::istringstream in(text);
    std::ostringstream notes;
    return readTreeResolutions(in, "test.tre", data, notes, TreeReading{.resolutionLimit = limit});
}

// The clades of a binary tree, checked to be one: every internal node has two children.
CladeSet cladesOf(const Tree& tree) {
    // Each node's set is the union of its children's sets. This relies on nodeOrder giving
    // children before their parent: otherwise a parent would copy sets that are not yet filled.
    // Six leaves must give 11 nodes. The result holds leaf sets, not node numbers, so trees
    // numbered differently compare equal when their shape is the same.
    std::vector<std::set<int>> below(static_cast<std::size_t>(tree.nodeCount));
    for (int leaf = 0; leaf < tree.terminalCount; ++leaf) {
        below[static_cast<std::size_t>(leaf)] = {leaf};
    }
    EXPECT_EQ(tree.nodeCount, 2 * tree.terminalCount - 1);
    for (const int node : tree.nodeOrder) {
        for (const int child : tree.children(node)) {
            const std::set<int>& part = below[static_cast<std::size_t>(child)];
            below[static_cast<std::size_t>(node)].insert(part.begin(), part.end());
        }
    }
    return CladeSet(below.begin(), below.end());
}

// Equal trees fall together in the set, so its size matches count() only when no resolution is
// repeated.
std::set<CladeSet> distinctTrees(const TreeResolutions& resolutions) {
    std::set<CladeSet> trees;
    for (std::size_t k = 0; k < resolutions.count(); ++k) {
        trees.insert(cladesOf(resolutions.resolution(k)));
    }
    return trees;
}

TEST(PolytomyResolution, MakesEveryBinaryResolution) {
    // A node with three branches has 3 binary resolutions and one with four has 3 * 5 = 15.
    // Separate polytomies multiply, so two of three branches give 3 * 3 = 9.
    const struct {
        const char* text;
        int polytomies;
        int resolutions;
    } cases[] = {
        {"((A,B),((C,D,E),F));", 1, 3},
        {"((A,B,C,D),(E,F));", 1, 15},
        {"((A,B,C),(D,E,F));", 2, 9},
        {"(A,(B,(C,D,E,F)));", 1, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TreeResolutions resolutions = resolve(c.text);
        EXPECT_EQ(resolutions.polytomyCount, c.polytomies);
        EXPECT_EQ(resolutions.resolutionCount, c.resolutions);
        EXPECT_FALSE(resolutions.drawn);
        EXPECT_EQ(resolutions.count(), static_cast<std::size_t>(c.resolutions));
        EXPECT_EQ(distinctTrees(resolutions).size(), static_cast<std::size_t>(c.resolutions));
    }
}

// A resolution is numbered as its own text would be: the first of a trichotomy is the tree
// written with the first two branches joined.
TEST(PolytomyResolution, NumbersAResolutionAsItsText) {
    const TreeResolutions resolutions = resolve("((A,B),((C,D,E),F));");
    const Tree first = resolve("((A,B),(((C,E),D),F));").resolution(0);
    // Clade sets would hide the numbering, so the arrays are compared directly.
    EXPECT_EQ(resolutions.resolution(0).parent, first.parent);
    EXPECT_EQ(resolutions.resolution(0).nodeOrder, first.nodeOrder);
    EXPECT_EQ(resolutions.resolution(0).firstChild, first.firstChild);
}

TEST(PolytomyResolution, DrawsAReproducibleSampleAboveTheLimit) {
    // Five branches have 3 * 5 * 7 = 105 resolutions, more than the limit of 20. The full number
    // is still reported, while count() gives the 20 drawn, with no tree drawn twice.
    const TreeResolutions first = resolve("((A,B,C,D,E),F);", 20);
    EXPECT_TRUE(first.drawn);
    EXPECT_EQ(first.resolutionCount, 105);
    EXPECT_EQ(first.count(), 20u);
    EXPECT_EQ(distinctTrees(first).size(), 20u);
    // A second reading must draw the same trees in the same order, since they are compared
    // position by position.
    const TreeResolutions again = resolve("((A,B,C,D,E),F);", 20);
    for (std::size_t k = 0; k < first.count(); ++k) {
        EXPECT_EQ(first.resolution(k).parent, again.resolution(k).parent);
    }
}

// A base of three branches is an unrooted tree: refused as before, not resolved.
TEST(PolytomyResolution, RefusesAPolytomyAtTheBase) {
    EXPECT_NE(errorText([] { resolve("((A,B),(C,(D,E)),F);"); }).find("The tree is unrooted"),
              std::string::npos);
    EXPECT_EQ(
        errorText([] { resolve("tread\n((A B) (C (D E)) F);\n"); }),
        "\nError. The tree is not fully dichotomous: a node has 3 branches (every node should have two)");
    // A tree that is already binary counts as its own single resolution, so callers can loop over
    // count() without a special case.
    const TreeResolutions binary = resolve("((A,B),(C,(D,(E,F))));");
    EXPECT_EQ(binary.polytomyCount, 0);
    EXPECT_EQ(binary.count(), 1u);
}

} // namespace
} // namespace vorlan
