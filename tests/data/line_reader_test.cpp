/*
 * Runs the same text through LineReader, which reads a stream, and LineCursor, which reads a
 * string in memory, and requires equal lines or equal error messages. Two tests reach both through
 * readAll, which compares the two outcomes and then returns the lines or throws the message again,
 * so one expectation covers both readers. The other two call LineReader and skipBlanks directly.
 */
#include "data/line_reader.h"

#include "core/error_text.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorlan {
namespace {

using testing::errorText;

std::vector<std::string> readFromStream(const std::string& text, bool keepIndent, int capacity) {
    std::istringstream in(text);
    LineReader reader(in, "lines.txt", capacity);
    std::vector<std::string> lines;
    std::string line;
    while (keepIndent ? reader.readIndentedLine(line) : reader.readDataLine(line)) {
        lines.push_back(line);
        // The number counts returned lines, not line feeds: in "\n  \t\nfirst line" the line is
        // number 1, though two line feeds come before it.
        EXPECT_EQ(reader.lineNumber(), static_cast<int>(lines.size()));
    }
    return lines;
}

std::vector<std::string> readInMemory(const std::string& text, bool keepIndent, int capacity) {
    LineCursor reader(text, "lines.txt", capacity);
    std::vector<std::string> lines;
    std::string_view line;
    while (keepIndent ? reader.readIndentedLine(line) : reader.readDataLine(line)) {
        // The view is copied into a string of its own, so the list does not depend on what the
        // next read does to the viewed text.
        lines.emplace_back(line);
        EXPECT_EQ(reader.lineNumber(), static_cast<int>(lines.size()));
    }
    return lines;
}

// The lines of both readers, which must agree: the same lines, or the same message.
std::vector<std::string> readAll(const std::string& text, bool keepIndent, int capacity = 5000) {
    std::string streamError;
    std::string memoryError;
    std::vector<std::string> fromStream;
    std::vector<std::string> inMemory;
    try {
        // If the reader throws, this assignment does not happen and the list stays empty; lines
        // read before the error are dropped, and only the message tells the outcome.
        fromStream = readFromStream(text, keepIndent, capacity);
    } catch (const RunError& error) {
        streamError = error.what();
    }
    try {
        inMemory = readInMemory(text, keepIndent, capacity);
    } catch (const RunError& error) {
        memoryError = error.what();
    }
    EXPECT_EQ(fromStream, inMemory);
    EXPECT_EQ(streamError, memoryError);
    // An empty message stands for no error. The throw waits until both comparisons are done; if
    // only the in-memory reader fails, the comparison above reports it and the stream's lines are
    // returned.
    if (!streamError.empty()) {
        throw RunError(streamError);
    }
    return fromStream;
}

TEST(LineReader, SkipsBlankLinesAndLeadingBlanksAndKeepsLineEnds) {
    const std::string text = "\n  \t\nfirst line\r\n\v\f\r\n   second\n\n  last";
    EXPECT_EQ(readAll(text, false), (std::vector<std::string>{"first line\r\n", "second\n", "last"}));
    EXPECT_EQ(readAll(text, true), (std::vector<std::string>{"first line\r\n", "   second\n", "  last"}));
    EXPECT_TRUE(readAll(" \n\t\r\n  ", false).empty());
    // The explicit lengths keep the NUL inside the strings; built from the bare literal, the text
    // would end after "a".
    EXPECT_EQ(readAll(std::string("a\0b\nc", 5), false),
              (std::vector<std::string>{std::string("a\0b\n", 4), "c"}));
}

TEST(LineReader, LeavesTheLineAsItWasAtTheEnd) {
    std::istringstream in("only\n");
    LineReader reader(in, "x", 10);
    std::string line;
    ASSERT_TRUE(reader.readDataLine(line));
    EXPECT_FALSE(reader.readDataLine(line));
    EXPECT_EQ(line, "only\n");
    EXPECT_EQ(reader.lineNumber(), 1);
}

// A line may hold capacity - 1 characters before its line feed; a longer one is rejected whole,
// never returned in pieces.
TEST(LineReader, RejectsLinesLongerThanItsCapacity) {
    const int capacity = 8;
    EXPECT_EQ(readAll("a\n" + std::string(7, 'x') + "\n", false, capacity).back(),
              std::string(7, 'x') + "\n");
    EXPECT_EQ(readAll(std::string(7, 'x'), false, capacity).back(), std::string(7, 'x'));
    // Three blanks and four letters make 7 characters, exactly the limit of 8 - 1.
    EXPECT_EQ(readAll("a\n   " + std::string(4, 'x'), true, capacity).back(), "   xxxx");
    for (const std::string& text : {"a\n\n" + std::string(8, 'x') + "\n", "a\n" + std::string(8, 'x'),
                                    "a\n" + std::string(100000, 'x')}) {
        SCOPED_TRACE(text.size());
        EXPECT_EQ(errorText([&] { readAll(text, false, capacity); }),
                  "\nError! Line 2 of lines.txt is longer than 7 characters");
    }
    // Kept blanks count: so does an indent longer than the capacity on its own.
    for (const std::string& text :
         {"a\n      " + std::string(2, 'x') + "\n", "a\n" + std::string(20, ' ') + "x"}) {
        SCOPED_TRACE(text.size());
        EXPECT_EQ(errorText([&] { readAll(text, true, capacity); }),
                  "\nError! Line 2 of lines.txt is longer than 7 characters");
    }
}

TEST(LineReader, SkipBlanksCountsOnlyLeadingBlanks) {
    EXPECT_EQ(skipBlanks(" \t\r\n\v\fx y"), 6);
    EXPECT_EQ(skipBlanks("x "), 0);
    EXPECT_EQ(skipBlanks("   "), 3);
    EXPECT_EQ(skipBlanks(""), 0);
}

} // namespace
} // namespace vorlan
