/*
 * Checks that printText and formatText expand printf conversions, with six decimals for plain %f.
 */
#include "data/text_format.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(TextFormat, PrintsLikePrintf) {
    std::ostringstream out;
    vorlan::printText(out, "\nPenalty:%f", 0.0);
    EXPECT_EQ(out.str(), "\nPenalty:0.000000");
    EXPECT_EQ(vorlan::formatText("%.3f|%i", 2.5, -3), "2.500|-3");
}
