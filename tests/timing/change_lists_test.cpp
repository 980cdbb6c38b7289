/*
 * Checks, for eight stages, which single and double changes are listed and in what order, which
 * double changes pass the validity test, and how a change finds its opposite. Double changes are
 * held in two parallel lists, so entry p of one belongs with entry p of the other. Each test
 * builds its own lists and shares no state.
 */
#include "timing/change_lists.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace vorlan {
namespace {

TEST(ChangeLists, HoldTheChangesTriedWithEightStages) {
    const ChangeLists lists = buildChangeLists(8);
    const std::vector<int> single{-4, -3, -2, -1, 1, 2, 3};
    EXPECT_EQ(lists.offsetChanges, single);
    EXPECT_EQ(lists.onsetChanges, single);
    // Change (a, b) sits at 11 * (a + 5) + (b + 5), so (-4, -5) is at 11. A wrong size must end
    // the test here, before index 120 is read.
    ASSERT_EQ(lists.doubleOnset.size(), 121u);
    ASSERT_EQ(lists.doubleOffset.size(), 121u);
    // Onset change in the outer loop, offset change in the inner one, both -5 .. 5.
    EXPECT_EQ(std::make_pair(lists.doubleOnset[0], lists.doubleOffset[0]), std::make_pair(-5, -5));
    EXPECT_EQ(std::make_pair(lists.doubleOnset[1], lists.doubleOffset[1]), std::make_pair(-5, -4));
    EXPECT_EQ(std::make_pair(lists.doubleOnset[11], lists.doubleOffset[11]), std::make_pair(-4, -5));
    EXPECT_EQ(std::make_pair(lists.doubleOnset[120], lists.doubleOffset[120]), std::make_pair(5, 5));
}

TEST(ChangeLists, ExactlyTwentyDoubleChangesAreValidWithEightStages) {
    // No entry is 0, and the negative of each pair is here too.
    const std::set<std::pair<int, int>> expected{
        {-3, -1}, {-3, 1}, {-2, -1}, {-2, 1}, {-2, 2}, {-1, -3}, {-1, -2}, {-1, 1}, {-1, 2}, {-1, 3},
        {3, 1},   {3, -1}, {2, 1},   {2, -1}, {2, -2}, {1, 3},   {1, 2},   {1, -1}, {1, -2}, {1, -3}};
    const ChangeLists lists = buildChangeLists(8);
    std::set<std::pair<int, int>> valid;
    for (std::size_t p = 0; p < lists.doubleOnset.size(); ++p) {
        if (isValidDoubleChange(lists.doubleOnset[p], lists.doubleOffset[p], 8)) {
            valid.insert({lists.doubleOnset[p], lists.doubleOffset[p]});
        }
    }
    EXPECT_EQ(valid, expected);
}

TEST(ChangeLists, MirrorPositionsPointAtTheOppositeChange) {
    const ChangeLists lists = buildChangeLists(8);
    // -4 has no partner since +4 is never tried.
    EXPECT_EQ(mirrorPositions(lists.offsetChanges), (std::vector<int>{-1, 6, 5, 4, 3, 2, 1}));
    // Both ranges are symmetric, so every change has a partner: position p pairs with 120 - p, and
    // (0, 0) at 60 with itself.
    const std::vector<int> mirror = mirrorPositions(lists.doubleOnset, lists.doubleOffset);
    for (std::size_t p = 0; p < mirror.size(); ++p) {
        SCOPED_TRACE(p);
        const std::size_t q = static_cast<std::size_t>(mirror[p]);
        EXPECT_EQ(lists.doubleOnset[q], -lists.doubleOnset[p]);
        EXPECT_EQ(lists.doubleOffset[q], -lists.doubleOffset[p]);
    }
}

} // namespace
} // namespace vorlan
