/*
 * Checks how an output prefix is derived from a data path and when the user is told that it came
 * out empty. One table feeds path strings to defaultOutputPrefix; the other fills RunSettings by
 * hand and captures the note in a string stream.
 */
#include "driver/output_prefix.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorlan {
namespace {

TEST(OutputPrefix, CutsThePathBeforeItsFirstDot) {
    // Folders stay in the prefix and their dots count: "runs.old/frogs.tps" gives "runs". A
    // leading dot leaves nothing, and a path without a dot is kept whole.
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

// The note goes to standard error only when the prefix was taken from the path and came out empty.
TEST(OutputPrefix, NotesAnEmptyPrefixTakenFromThePath) {
    const struct {
        const char* path;
        bool prefixGiven;
        const char* prefix;
        bool noted;
    } cases[] = {
        {"../data/frogs.tps", false, "", true},
        {"./frogs.tps", false, "", true},
        {"frogs.tps", false, "frogs", false},
        {"../data/frogs.tps", true, "run", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        RunSettings settings;
        settings.inputPath = c.path;
        settings.prefixGiven = c.prefixGiven;
        settings.outputPrefix = c.prefix;
        std::ostringstream err;
        noteEmptyOutputPrefix(settings, err);
        // The whole text is compared, so the cases without a note must write nothing, and the note
        // itself ends without a line break.
        EXPECT_EQ(err.str(),
                  c.noted ? "\nNote: the output prefix, the data file's path up to its first \".\", is "
                            "empty for " +
                                std::string(c.path) +
                                ", so the result files are named _trajectories.tps and so on; "
                                "give a prefix with -u"
                          : "");
    }
}

} // namespace
} // namespace vorlan
