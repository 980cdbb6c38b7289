/*
 * A test without checks that passes once the test program links and runs.
 */
#include <gtest/gtest.h>

TEST(TntLite, Builds) {
    SUCCEED();
}
