/*
 * Checks the conversion of text to numbers at three levels: one decimal number at the start of a
 * text, a run of numbers into an array, and an integer. readDecimal returns how many characters it
 * used, and 0 means no number. Its values are held against strtod, first on chosen edge cases and
 * then on generated numbers.
 */
#include "data/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace vorlan {
namespace {

TEST(NumberText, ReadsDecimalPrefixes) {
    struct Case {
        const char* text;
        std::size_t length;
        double value;
    };
    const Case cases[] = {
        {"12.5", 4, 12.5}, {"-0.25x", 5, -0.25}, {"+3", 2, 3.0},    {"1e2,", 3, 100.0}, {"2.5E-1", 6, 0.25},
        {"7e", 1, 7.0},    {".5", 2, 0.5},       {"5.", 2, 5.0},    {"0x10", 1, 0.0},   {"nan", 0, -1.0},
        {"inf", 0, -1.0},  {"-", 0, -1.0},       {".", 0, -1.0},    {"", 0, -1.0},      {" 1", 0, -1.0},
        {"-.5", 3, -0.5},  {"+-1", 0, -1.0},     {"-nan", 0, -1.0}, {"+.e1", 0, -1.0},  {"-e5", 0, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The preset -1.0 shows that a failed read leaves the value alone: cases with length 0
        // expect it back. In "7e" the letter is left unread because no exponent digits follow it.
        double value = -1.0;
        EXPECT_EQ(readDecimal(c.text, value), c.length);
        EXPECT_EQ(value, c.value);
    }
}

// Numbers are converted without copying them; every value must be the one strtod gives for the
// same text, bit for bit, including values that round, that overflow and that underflow.
TEST(NumberText, GivesStrtodsValueForEveryNumber) {
    // Includes the largest double and a value just beyond it, results near the smallest subnormal,
    // and ties: 9007199254740993 is 2^53 + 1, halfway between two doubles. The last two entries
    // are exactly 1 + 2^-53 and a shade below it.
    std::vector<std::string> numbers = {"0.1",
                                        "-0",
                                        "+0.0",
                                        "1.7976931348623157e308",
                                        "1.7976931348623159e308",
                                        "1e309",
                                        "-1e400",
                                        "1e-400",
                                        "4.9e-324",
                                        "2.4703282292062328e-324",
                                        "2.2250738585072011e-308",
                                        "9007199254740993",
                                        "0.30000000000000004",
                                        "123456789012345678901234567890",
                                        "+.5e+3",
                                        "5.E-2",
                                        "00012.50000",
                                        "1.00000000000000011102230246251565404236316680908203125",
                                        "1.00000000000000011102230246251565404236316680908203124"};
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        char text[64];
        // Prints 1 to 20 significant digits of a whole number from -500000 to 499999 scaled by
        // 2^-100 to 2^99, so both short and over-long digit strings occur.
        std::snprintf(text, sizeof text, "%.*g", 1 + static_cast<int>(random() % 20),
                      std::ldexp(static_cast<double>(random() % 1000000) - 500000.0,
                                 static_cast<int>(random() % 200) - 100));
        numbers.emplace_back(text);
    }
    for (const std::string& number : numbers) {
        SCOPED_TRACE(number);
        double value = 0.0;
        ASSERT_EQ(readDecimal(number + " ", value), number.size());
        const double expected = std::strtod(number.c_str(), nullptr);
        // Comparing bytes tells -0 from 0, which == would treat as equal.
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " " << expected;
    }
}

TEST(NumberText, ReadsNumbersSeparatedByBlanks) {
    double values[3] = {0, 0, 0};
    // Stops once the array's three places are filled, leaving the 4 unread.
    EXPECT_EQ(readNumbers("  1 -2\t3.5 4\n", values, 3), 3);
    EXPECT_EQ(values[2], 3.5);
    // A sign is enough to start the next number, but a comma ends the run, as "1,2" shows.
    EXPECT_EQ(readNumbers("1.0-2.0", values, 3), 2);
    EXPECT_EQ(values[1], -2.0);
    EXPECT_EQ(readNumbers("1,2", values, 3), 1);
    EXPECT_EQ(readNumbers("x 1", values, 3), 0);
}

TEST(NumberText, ReadsIntegersAsAtoiDoesWithinRange) {
    EXPECT_EQ(readInteger(" 39\r\n"), 39);
    EXPECT_EQ(readInteger("-3abc"), -3);
    EXPECT_EQ(readInteger("abc"), 0);
    // Too large a number gives the nearest int limit, where atoi's result would be undefined. Text
    // without a number gives 0, so a caller cannot tell it from a written zero.
    EXPECT_EQ(readInteger("99999999999999999999"), INT_MAX);
    EXPECT_EQ(readInteger("-99999999999999999999"), INT_MIN);
}

} // namespace
} // namespace vorlan
