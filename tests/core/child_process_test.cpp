#include "core/child_process.h"

#include <gtest/gtest.h>

namespace vorlan {
namespace {

// Each line as CommandLineToArgvW splits it gives the arguments back: quotes only where a blank,
// a quote or an empty argument needs them; backslashes doubled only before a quote.
TEST(WindowsCommandLine, QuotesEachArgumentAsTheRuntimeSplitsIt) {
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{R"(C:\VORLAN\tnt.exe)"}, R"("C:\VORLAN\tnt.exe")"},
        {{R"(C:\Program Files\TNT\tnt.exe)", "chg_2tnt.tmp"},
         R"("C:\Program Files\TNT\tnt.exe" chg_2tnt.tmp)"},
        {{"tnt", "with blank", "tab\there", ""}, R"("tnt" "with blank" "tab	here" "")"},
        {{"tnt", R"(say "hi")"}, R"("tnt" "say \"hi\"")"},
        {{"tnt", R"(folder\)", R"(\\server\share)"}, R"("tnt" folder\ \\server\share)"},
        {{"tnt", R"(my folder\)"}, R"("tnt" "my folder\\")"},
        {{"tnt", R"(a\"b)", R"(a\\"b)"}, R"("tnt" "a\\\"b" "a\\\\\"b")"},
        {{"tnt", "$(touch x);*&|<>^%PATH%"}, R"("tnt" "$(touch x);*&|<>^%PATH%")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowsCommandLine(c.arguments), c.line);
    }
}

} // namespace
} // namespace vorlan
