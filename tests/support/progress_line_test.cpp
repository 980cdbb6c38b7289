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

} // namespace
} // namespace vorlan
