#include "core/text_format.h"

#include <gtest/gtest.h>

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
    for (const std::size_t length : {0UL, 246UL, 247UL, 248UL, 1000UL}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'a');
        std::ostringstream out;
        vorlan::printText(out, "%s|%f", name.c_str(), 1.5);
        EXPECT_EQ(out.str(), name + "|1.500000");
        EXPECT_EQ(vorlan::formatText("%s|%f", name.c_str(), 1.5), name + "|1.500000");
    }
}

// Keywords, commands and extensions match in any case; bytes beyond ASCII are left as they are.
TEST(TextFormat, MatchesWordsInAnyCase) {
    EXPECT_EQ(vorlan::lowerCase("TREAD Bufo_\xC3\x91.TPS"), "tread bufo_\xC3\x91.tps");
    EXPECT_TRUE(vorlan::beginsWithIgnoringCase("IMAGE=a.jpg", "image="));
    EXPECT_TRUE(vorlan::beginsWithIgnoringCase("Tread (0 1);", "tread"));
    EXPECT_FALSE(vorlan::beginsWithIgnoringCase("trea", "tread"));
    EXPECT_FALSE(vorlan::beginsWithIgnoringCase(" tread", "tread"));
}
