#include "tree_text.h"

#include <gtest/gtest.h>

namespace tntlite {
namespace {

struct NumberingCase {
    const char* text;
    int taxa;
    std::vector<int> parent; // by TNT node number
    std::vector<std::string> tag;
};

TEST(TreeReader, NumbersNodesAsTnt) {
    const std::vector<NumberingCase> cases = {
        {"(0 ((1 2) 3))", 4, {4, 5, 5, 6, -1, 6, 4}, {}},
        // The root's parenthesis left open, tags after terminals and groups.
        {"(2=_nd (0=_nd 1=_nd )=4_nd ", 3, {4, 4, 3, -1, 3}, {"_nd", "_nd", "_nd", "", "4_nd"}},
        // Tags holding parentheses, commas, bars, slashes, percent signs and a backslash; the root's tag
        // is empty.
        {"((0=(255,0,0)/Nd0|25%\\-/1.5  1=(0,0,255)/Nd1| )=(0,0,0)/Nd4|-12%|0% 2=x )=",
         3,
         {4, 4, 3, -1, 3},
         {"(255,0,0)/Nd0|25%\\-/1.5", "(0,0,255)/Nd1|", "x", "", "(0,0,0)/Nd4|-12%|0%"}},
    };
    for (const NumberingCase& c : cases) {
        SCOPED_TRACE(c.text);
        const Tree tree = testing::treeFromText(c.text, c.taxa);
        EXPECT_EQ(tree.parent, c.parent);
        if (!c.tag.empty()) {
            EXPECT_EQ(tree.tag, c.tag);
        }
    }
}

TEST(TreeReader, RejectsTreesThatDoNotMatchTheMatrix) {
    for (const char* text :
         {"(0 1 7)", "(0 1)", "(0 1 1 2)", "(0 (1) 2)", "(0 1) (2)", "(0 1 2))", "(0 1 zz)"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(testing::treeFromText(text, 3), ScriptError);
    }
}

} // namespace
} // namespace tntlite
