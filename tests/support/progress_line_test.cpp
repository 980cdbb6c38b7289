#include "support/progress_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace vorlan {
namespace {

TEST(ProgressLine, RewritesOneLineOnATerminalAndBlanksItAtTheEnd) {
    std::ostringstream terminal;
    {
        ProgressLine line(&terminal, "Replicate", 12);
        line.advance();
        line.advance();
    }
    const std::string first = "\rReplicate 1 of 12, 0 s elapsed";
    const std::string second = "\rReplicate 2 of 12, 0 s elapsed";
    EXPECT_EQ(terminal.str(), first + second + "\r" + std::string(first.size() - 1, ' ') + "\r");
}

// Work that starts before its announcement: nothing on the screen until show(), which prints the
// count so far; a line never shown leaves nothing to blank.
TEST(ProgressLine, AHeldLineAppearsOnlyWhenShown) {
    std::ostringstream terminal;
    {
        ProgressLine line(&terminal, "Replicate", 5);
        line.hold();
        line.advance();
        line.advance();
        EXPECT_EQ(terminal.str(), "");
        line.show();
        line.advance();
    }
    const std::string second = "\rReplicate 2 of 5, 0 s elapsed";
    const std::string third = "\rReplicate 3 of 5, 0 s elapsed";
    EXPECT_EQ(terminal.str(), second + third + "\r" + std::string(second.size() - 1, ' ') + "\r");

    std::ostringstream quiet;
    {
        ProgressLine line(&quiet, "Replicate", 5);
        line.hold();
        line.advance();
    }
    {
        ProgressLine line(&quiet, "Replicate", 5);
        line.hold();
        line.show();
    }
    EXPECT_EQ(quiet.str(), "");
}

} // namespace
} // namespace vorlan
