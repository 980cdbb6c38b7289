#include "driver/output_prefix.h"

#include <gtest/gtest.h>

namespace vorlan {
namespace {

TEST(OutputPrefix, CutsThePathBeforeItsFirstDot) {
    const struct {
        const char* path;
        const char* prefix;
    } cases[] = {
        {"frogs.tps", "frogs"},
        {"runs.old/frogs.tps", "runs"},
        {"C:\\data\\frogs.tps", "C:\\data\\frogs"},
        {"../data/frogs.tps", ""},
        {"a.tps.txt", "a"},
        {"nodot", "nodot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(defaultOutputPrefix(c.path), c.prefix);
    }
}

} // namespace
} // namespace vorlan
