#include "driver/base_warning.h"

#include "common/test_data.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorlan {
namespace {

TEST(BaseOfTreeWarning, OnlyWhenTheOtherChildOfTheRootHasMoreThanOneKind) {
    const std::string warning =
        "\r" + std::string(89, ' ') +
        "\nWARNING: Ambiguity  inferred at the base of the tree. Change in developmental "
        "timing\n         assigned to one of the descending branches ";
    const struct {
        int rootSide;
        int kindsOn5;
        int kindsOn6;
        bool warned;
    } cases[] = {
        {5, 1, 1, false}, // one kind of change on each side: nothing is ambiguous
        {5, 1, 2, true},  // the other side is ambiguous
        {5, 2, 1, false}, // only the root side is ambiguous, and the root follows it
        {6, 2, 1, true},
    };
    const Tree tree = testing::treeFromParents(4, {5, 5, 6, 6, -1, 4, 4}); // ((0 1) (2 3))
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rootSide << " " << c.kindsOn5 << " " << c.kindsOn6);
        std::vector<std::array<int, 6>> kinds(7, {1, 0, 0, 0, 0, 1});
        kinds[5][5] = c.kindsOn5;
        kinds[6][5] = c.kindsOn6;
        std::ostringstream out;
        printBaseOfTreeWarning(out, tree, c.rootSide, kinds);
        EXPECT_EQ(out.str(), c.warned ? warning : "");
    }
}

} // namespace
} // namespace vorlan
