#include "data/number_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace vorlan {
namespace {

TEST(NumberText, ReadsDecimalPrefixes) {
    struct Case {
        const char* text;
        std::size_t length;
        double value;
    };
    const Case cases[] = {
        {"12.5", 4, 12.5}, {"-0.25x", 5, -0.25}, {"+3", 2, 3.0}, {"1e2,", 3, 100.0}, {"2.5E-1", 6, 0.25},
        {"7e", 1, 7.0},    {".5", 2, 0.5},       {"5.", 2, 5.0}, {"0x10", 1, 0.0},   {"nan", 0, -1.0},
        {"inf", 0, -1.0},  {"-", 0, -1.0},       {".", 0, -1.0}, {"", 0, -1.0},      {" 1", 0, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = -1.0;
        EXPECT_EQ(readDecimal(c.text, value), c.length);
        EXPECT_EQ(value, c.value);
    }
}

TEST(NumberText, ReadsNumbersSeparatedByBlanks) {
    double values[3] = {0, 0, 0};
    EXPECT_EQ(readNumbers("  1 -2\t3.5 4\n", values, 3), 3);
    EXPECT_EQ(values[2], 3.5);
    EXPECT_EQ(readNumbers("1.0-2.0", values, 3), 2);
    EXPECT_EQ(values[1], -2.0);
    EXPECT_EQ(readNumbers("1,2", values, 3), 1);
    EXPECT_EQ(readNumbers("x 1", values, 3), 0);
}

TEST(NumberText, ReadsIntegersAsAtoiDoesWithinRange) {
    EXPECT_EQ(readInteger(" 39\r\n"), 39);
    EXPECT_EQ(readInteger("-3abc"), -3);
    EXPECT_EQ(readInteger("abc"), 0);
    EXPECT_EQ(readInteger("99999999999999999999"), INT_MAX);
    EXPECT_EQ(readInteger("-99999999999999999999"), INT_MIN);
}

} // namespace
} // namespace vorlan
