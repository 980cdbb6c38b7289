// The readers of tnt's command files on inputs that once made them hang or fail (found by the
// fuzzing targets of tests/fuzz, each reduced to its smallest form): every one is now refused
// with a message naming the file and line, or read. Also the bounds on loops and arrays that the
// fuzzing target of the command reader sets.
#include "matrix.h"
#include "script_source.h"
#include "session.h"

#include <gtest/gtest.h>

#include <string>

namespace tntlite {
namespace {

using namespace std::string_literals;

// The message of the ScriptError that reading `text` as a matrix (after "xread") throws.
std::string matrixError(const std::string& text, bool continuous) {
    const SourceFile source{"m.tnt", text};
    Cursor cursor(source);
    try {
        readMatrix(cursor, continuous);
    } catch (const ScriptError& error) {
        return error.file() + ", line " + std::to_string(error.line()) + ": " + error.what();
    }
    return "<read>";
}

std::string commandError(const std::string& text) {
    Session session;
    session.mayCreate = [](const std::string&) { return false; };
    try {
        runSource(session, SourceFile{"c.run", text});
    } catch (const ScriptError& error) {
        return error.file() + ", line " + std::to_string(error.line()) + ": " + error.what();
    }
    return "<read>";
}

TEST(ScriptReaders, NulBytesArePartOfATokenNotTheEndOfOne) {
    // A NUL byte where a taxon name or a value should start used to stop every token there, so
    // the row loop never advanced.
    EXPECT_EQ(matrixError("0 1\nA\0"s, true), "m.tnt, line 2: xread: the matrix is not ended by \";\"");
    // The message quotes the value, which the NUL byte ends as a C string.
    EXPECT_EQ(matrixError("1 1\nA \0 ;"s, true), "m.tnt, line 2: xread: \"");
    EXPECT_EQ(matrixError("1 2\nA 1\n\0 2\n;"s, true), "<read>");
    EXPECT_EQ(commandError("var: a\0 b ;"s), "<read>");
}

TEST(ScriptReaders, ACharacterCountWithoutRowsTakesNoMemory) {
    // 200 million landmark characters declared and no taxon row: the characters were sized from
    // the count alone: gigabytes for a file of a few bytes.
    EXPECT_EQ(matrixError("200020297 4\n&[landmark 3d]\n;"s, false),
              "m.tnt, line 3: xread: the matrix declares 4 taxa and holds 0");
}

TEST(ScriptReaders, LimitsBoundLoopPassesAndArrayEntriesWhenSet) {
    struct Case {
        const char* text;
        SessionLimits limits;
        std::string message;
    };
    const Case cases[] = {
        {"loop 0 99999999 stop;", {10, 0}, "c.run, line 1: more than 10 loop passes in one run"},
        {"loop 1 3 loop 1 4 stop; stop;", {15, 0}, "<read>"},
        {"loop 1 3 loop 1 4 stop; stop;", {14, 0}, "c.run, line 1: more than 14 loop passes in one run"},
        {"var: a [60] b [41];", {0, 100}, "c.run, line 1: more than 100 array entries in one run"},
        {"var: a [60] b [40];", {0, 100}, "<read>"},
        {"loop 0 999 stop; var: a [1000];", {}, "<read>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Session session;
        session.limits = c.limits;
        std::string outcome = "<read>";
        try {
            runSource(session, SourceFile{"c.run", c.text});
        } catch (const ScriptError& error) {
            outcome = error.file() + ", line " + std::to_string(error.line()) + ": " + error.what();
        }
        EXPECT_EQ(outcome, c.message);
    }
}

} // namespace
} // namespace tntlite
