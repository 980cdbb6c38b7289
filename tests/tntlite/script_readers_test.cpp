// The readers of tnt's command files on inputs that once made them hang or fail (found by the
// fuzzing targets of tests/fuzz, each reduced to its smallest form): every one is now refused
// with a message naming the file and line, or read. Also the bounds on loops and arrays that the
// fuzzing target of the command reader sets.
#include "matrix.h"
#include "script_source.h"
#include "session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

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

// Every form strtod reads (signs, exponents, hexadecimal, rounding at the last bit, subnormals,
// zeros of either sign, values beyond range) gives the landmark strtod gives it, bit for bit.
TEST(ScriptReaders, LandmarkCoordinatesAreTheValuesStrtodReads) {
    const char* values[] = {"0.000000",
                            "-0",
                            "1.5",
                            "+2.25",
                            "-0.123456",
                            "1e3",
                            "7E-2",
                            "0x1.8p1",
                            "0.1000000000000000055511151231257827",
                            "9007199254740993",
                            "2.4703282292062328e-324",
                            "4.9e-320",
                            "1e-400",
                            "1e400",
                            "-inf",
                            "123456789012345678901234567890.5"};
    std::string text = "2 1\n&[landmark 3d]\nA ";
    for (const char* value : values) {
        text += std::string(value) + ",1," + value + " ";
    }
    text += "| ? 1,2,3\n;";
    const SourceFile source{"m.tnt", text};
    Cursor cursor(source);
    const Matrix matrix = readMatrix(cursor, false);
    ASSERT_EQ(matrix.landmarkCharacters.size(), 2u);
    const LandmarkCharacter& first = matrix.landmarkCharacters[0];
    ASSERT_EQ(first.landmarkCount, static_cast<int>(std::size(values)));
    for (std::size_t l = 0; l < std::size(values); ++l) {
        SCOPED_TRACE(values[l]);
        const double expected = std::strtod(values[l], nullptr);
        EXPECT_TRUE(first.known[l]);
        EXPECT_EQ(std::memcmp(&first.coordinates[3 * l], &expected, sizeof expected), 0);
        EXPECT_EQ(first.coordinates[3 * l + 1], 1.0);
        EXPECT_EQ(std::memcmp(&first.coordinates[3 * l + 2], &expected, sizeof expected), 0);
    }
    const LandmarkCharacter& second = matrix.landmarkCharacters[1];
    EXPECT_EQ(second.known, (std::vector<char>{0, 1}));
    EXPECT_EQ(second.coordinates, (std::vector<double>{0, 0, 0, 1, 2, 3}));
}

TEST(ScriptReaders, LandmarkRowsThatDoNotFitAreRefused) {
    const std::pair<std::string, std::string> cases[] = {
        {"1 1\n&[landmark 2d]\nA 1,x\n;",
         "m.tnt, line 3: xread: \"1,x\" is not a landmark (\"x,y\", \"x,y,z\" or \"?\")"},
        {"1 1\n&[landmark 2d]\nA 1,,2\n;",
         "m.tnt, line 3: xread: \"1,,2\" is not a landmark (\"x,y\", \"x,y,z\" or \"?\")"},
        {"1 1\n&[landmark 2d]\nA 1,2,\n;",
         "m.tnt, line 3: xread: \"1,2,\" is not a landmark (\"x,y\", \"x,y,z\" or \"?\")"},
        {"1 1\n&[landmark 2d]\nA 1 \n;",
         "m.tnt, line 3: xread: landmark \"1\" has 1 coordinates, the block is 2d"},
        {"1 1\n&[landmark 2d]\nA 1,2,3,4\n;",
         "m.tnt, line 3: xread: landmark \"1,2,3,4\" has 4 coordinates, the block is 2d"},
        {"2 1\n&[landmark 2d]\nA 1,2 ? ?\n;",
         "m.tnt, line 3: xread: taxon A has 1 landmark characters, the matrix declares 2"},
        {"1 2\n&[landmark 2d]\nA 1,2 ?|?\nB 1,2 ?\n;",
         "m.tnt, line 3: xread: taxon A has 2 landmark characters, the matrix declares 1"},
        {"2 2\n&[landmark 2d]\nA 1,2 ?|?\nB 1,2|? ?\n;",
         "m.tnt, line 4: xread: taxon B has 1 landmarks in character 0, the first taxon has 2"},
        {"2 2\n&[landmark 2d]\nA 1,2 ?|?\nB 1,2 3,4|? ?\n;",
         "m.tnt, line 4: xread: taxon B has 2 landmarks in character 1, the first taxon has 1"},
        {"2 2\n&[landmark 2d]\nA 1,2 ?|?\nB 1,2 3,4|?;", "<read>"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(matrixError(text, false), message);
    }
}

TEST(ScriptReaders, ArraySizesOutsideOneToAHundredMillionAreRefused) {
    // A size of 0/0 passed both range tests and became a vector of LONG_MIN entries.
    for (const char* size : {"0/0", "0", "-1", "100000001"}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(commandError("var: a [" + std::string(size) + "];"),
                  "c.run, line 1: var: an array needs a name and a size of at least 1");
    }
    EXPECT_EQ(commandError("var: a [4/2];"), "<read>");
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
