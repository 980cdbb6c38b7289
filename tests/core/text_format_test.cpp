/*
 * Holds the text writers to printf's output, byte for byte. printText and formatText take a printf
 * format, while appendFixed and writeFixed write one double with a given number of decimals. For
 * the latter two, a pair of helpers yields the expected text from snprintf and the tested text
 * from appendFixed, compared over chosen edge values and then over random ones from a fixed seed.
 * The last test covers matching words in any case.
 */
#include "core/text_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>

TEST(TextFormat, PrintsLikePrintf) {
    std::ostringstream out;
    vorlan::printText(out, "\nPenalty:%f", 0.0);
    EXPECT_EQ(out.str(), "\nPenalty:0.000000");
    EXPECT_EQ(vorlan::formatText("%.3f|%i", 2.5, -3), "2.500|-3");
}

// Short texts are formatted on the stack, longer ones in a buffer of their own size: both whole.
TEST(TextFormat, PrintsTextsOfAnyLength) {
    // The number adds nine characters, so the middle lengths give texts of 255, 256 and 257. The
    // first fills 256 bytes exactly with its closing null; the next no longer fits.
    for (const std::size_t length : {0UL, 246UL, 247UL, 248UL, 1000UL}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'a');
        std::ostringstream out;
        vorlan::printText(out, "%s|%f", name.c_str(), 1.5);
        EXPECT_EQ(out.str(), name + "|1.500000");
        EXPECT_EQ(vorlan::formatText("%s|%f", name.c_str(), 1.5), name + "|1.500000");
    }
}

namespace {

// The buffer must hold the longest text the tests ask for, since snprintf would silently cut the
// expected value short.
std::string printfFixed(double value, int decimals) {
    char text[vorlan::kFixedTextCapacity];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string fixedText(double value, int decimals) {
    std::string text;
    vorlan::appendFixed(text, value, decimals);
    return text;
}

} // namespace

// The fixed-decimal writer must give printf's text to the byte: exact ties (which round to
// even), values a hair off a tie, signed zeros, the extremes and the values printf spells.
TEST(TextFormat, WritesFixedDecimalsLikePrintf) {
    // Among the ties, 0.125 and 0.375 at two decimals give 0.12 and 0.38. 0.05 and 0.35 only look
    // like ties: their doubles lie just above and just below, so one decimal gives 0.1 and 0.3.
    const double cases[] = {0.0,
                            -0.0,
                            0.5,
                            1.5,
                            2.5,
                            -2.5,
                            0.125,
                            0.375,
                            1e-7,
                            -1e-7,
                            5e-7,
                            0.0000005,
                            0.0000015,
                            0.05,
                            0.25,
                            0.35,
                            std::nextafter(0.25, 1.0),
                            std::nextafter(0.25, 0.0),
                            123456.7890125,
                            -999999.9999995,
                            1e22,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::lowest(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::quiet_NaN()};
    for (const double value : cases) {
        for (const int decimals : {0, 1, 2, 3, 6, 17}) {
            // Seventeen decimals tell 0.25 from its neighbours in a failure message.
            SCOPED_TRACE(printfFixed(value, 17) + " with " + std::to_string(decimals));
            EXPECT_EQ(fixedText(value, decimals), printfFixed(value, decimals));
        }
    }
    // Coordinates of every scale, many of them on or near a tie of their last decimal.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    std::uniform_int_distribution<long long> halves(-4000000000LL, 4000000000LL);
    for (int i = 0; i < 200000; ++i) {
        // Odd rounds draw multiples of 1/8000000 up to 500 in size. About one in eight lies at or
        // very near the middle between two six-decimal numbers: a draw of 4 gives 0.0000005.
        const double value = i % 2 == 0 ? std::ldexp(mantissa(random), exponent(random))
                                        : static_cast<double>(halves(random)) / 2e6 / 4.0;
        const int decimals = i % 3 == 0 ? 1 : 6;
        const std::string expected = printfFixed(value, decimals);
        // Compared by hand so that the loop can stop at the first difference instead of reporting
        // up to 200000.
        if (fixedText(value, decimals) != expected) {
            ADD_FAILURE() << printfFixed(value, 17) << " with " << decimals << ": "
                          << fixedText(value, decimals) << " against " << expected;
            break;
        }
    }
    char text[vorlan::kFixedTextCapacity];
    // This is the longest case: a sign, 309 digits, the point and 17 decimals make 328 characters.
    // The text is taken up to the returned end, so no closing null is needed.
    char* end = vorlan::writeFixed(text, -std::numeric_limits<double>::max(), 17);
    EXPECT_EQ(std::string(text, end), printfFixed(-std::numeric_limits<double>::max(), 17));
}

// Keywords, commands and extensions match in any case; bytes beyond ASCII are left as they are.
TEST(TextFormat, MatchesWordsInAnyCase) {
    EXPECT_EQ(vorlan::lowerCase("TREAD Bufo_\xC3\x91.TPS"), "tread bufo_\xC3\x91.tps");
    EXPECT_TRUE(vorlan::beginsWithIgnoringCase("IMAGE=a.jpg", "image="));
    EXPECT_TRUE(vorlan::beginsWithIgnoringCase("Tread (0 1);", "tread"));
    // A text shorter than the word cannot match, and leading blanks are not skipped.
    EXPECT_FALSE(vorlan::beginsWithIgnoringCase("trea", "tread"));
    EXPECT_FALSE(vorlan::beginsWithIgnoringCase(" tread", "tread"));
}
