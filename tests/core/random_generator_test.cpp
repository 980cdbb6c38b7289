#include "core/random_generator.h"

#include <gtest/gtest.h>

namespace vorlan {
namespace {

// The first values from the default state and from a seed, worked out by hand from the rule
// state = state * 1103515245 + 12345 (mod 2^32), value = (state / 65536) mod 32768.
TEST(RandomGenerator, FollowsTheLinearCongruentialRule) {
    RandomGenerator fromDefault;
    EXPECT_EQ(fromDefault.next(), 16838);
    EXPECT_EQ(fromDefault.next(), 5758);
    EXPECT_EQ(fromDefault.next(), 10113);

    RandomGenerator seeded;
    seeded.seed(0);
    EXPECT_EQ(seeded.next(), 0);
    EXPECT_EQ(seeded.next(), 21468);
}

TEST(RandomGenerator, StaysWithinRangeAndRepeats) {
    RandomGenerator first;
    RandomGenerator second;
    for (int i = 0; i < 1000; ++i) {
        const int value = first.next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
        ASSERT_EQ(value, second.next());
    }
}

} // namespace
} // namespace vorlan
