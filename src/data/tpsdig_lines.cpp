/*
 * Recognises the key lines beside a record's landmarks and takes the point blocks they open,
 * holding each block to its stated count. A caller classifies a line with tpsDigKeyOf and passes a
 * block-opening one to skipPointBlocks or readCurveBlocks, which both run a PointBlockReader on
 * the caller's own LineCursor. Whatever is read here is therefore consumed for the caller too, and
 * the cursor is left after the last point line. Surplus lines are found by looking ahead on a copy
 * of the cursor, and a mismatch ends in a RunError.
 */
#include "data/tpsdig_lines.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace vorlan {

namespace {

// A coordinate line of a curve: a number, or "nan" as digitising programs write a point they lost;
// with `missingTokens` (--missing) also NA or ? for a missing coordinate.
bool looksLikePoint(std::string_view line, bool missingTokens) {
    if (line.empty()) {
        return false;
    }
    const char c = line[0];
    if (missingTokens &&
        isMissingToken(line.substr(0, std::min(line.find_first_of(" \t\r\n"), line.size())))) {
        return true;
    }
    // The start of the line decides, so "12abc" passes here and its numbers are read only in
    // pointOf. Keys such as ID= or LM= fail the test, which lets the next record end a block.
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' ||
           beginsWithIgnoringCase(line, "nan") || beginsWithIgnoringCase(line, "inf");
}

int countAfterEquals(std::string_view line) {
    // Without "=" the find gives npos, and npos + 1 wraps to 0, so the whole line would be read.
    return readInteger(line.substr(line.find('=') + 1));
}

// What a block of the key line is called in messages.
struct BlockWords {
    const char* key;  // "CURVES"
    const char* item; // "curve"
};

BlockWords blockWordsOf(std::string_view keyLine) {
    if (beginsWithIgnoringCase(keyLine, "outlines=")) {
        return {"OUTLINES", "outline"};
    }
    // A lone POINTS= line gets these words too, so its errors speak of curve 0.
    return {"CURVES", "curve"};
}

// The next line, without taking it.
bool peekLine(const LineCursor& reader, std::string_view& line) {
    LineCursor ahead = reader;
    return ahead.readDataLine(line);
}

// Where the points of the blocks go, when they are kept: a curve per block.
struct KeptPoints {
    int dimensionCount = 2;
    // Not owned; when null, points are counted but not stored.
    std::vector<DigitisedCurve>* curves = nullptr;
    bool missingTokens = false; // NA and ? are coordinates (--missing)
};

bool isLostPoint(std::string_view line) {
    // Looks at the start only: "nan 4.0" is lost as a whole, while "3.0 nan" goes on to pointOf.
    return beginsWithIgnoringCase(line, "nan") || beginsWithIgnoringCase(line, "inf");
}

class PointBlockReader {
  public:
    PointBlockReader(LineCursor& reader, BlockWords words, int specimen, KeptPoints kept = {})
        : reader_(reader), words_(words), specimen_(specimen), kept_(kept) {}

    // The p coordinate lines after a POINTS=p line.
    void readPoints(int item, int points) {
        std::string_view line;
        // Added before its points are read, so a block whose points are all lost still leaves an
        // empty curve and the curves stay in step with the blocks.
        DigitisedCurve* curve = kept_.curves == nullptr ? nullptr : &kept_.curves->emplace_back();
        for (int i = 0; i < points; ++i) {
            if (!reader_.readDataLine(line) || !looksLikePoint(line, kept_.missingTokens)) {
                fail(formatText("%s %i has fewer points than its POINTS=%i", words_.item, item, points));
            }
            // A lost point still counts towards POINTS=: with POINTS=3 and one "nan" line the
            // curve has 2 points.
            if (curve != nullptr && !isLostPoint(line)) {
                curve->push_back(pointOf(line, item, i));
            }
        }
        if (peekLine(reader_, line) && looksLikePoint(line, kept_.missingTokens)) {
            // Takes the surplus line from the real cursor, so that fail reports its line number
            // and not the one before.
            reader_.readDataLine(line);
            fail(formatText("%s %i has more points than its POINTS=%i", words_.item, item, points));
        }
    }

    // `count` POINTS= lines, each with its points; no further one after them.
    void readBlocks(int count) {
        std::string_view line;
        for (int item = 0; item < count; ++item) {
            // Items count from 0: CURVES=2 followed by a single block fails naming curve 1.
            if (!reader_.readDataLine(line) || tpsDigKeyOf(line) != TpsDigKey::Points) {
                fail(
                    formatText("%s=%i, but %s %i has no POINTS= line", words_.key, count, words_.item, item));
            }
            readPoints(item, countAfterEquals(line));
        }
        if (peekLine(reader_, line) && tpsDigKeyOf(line) == TpsDigKey::Points) {
            reader_.readDataLine(line);
            fail(formatText("more %ss than its %s=%i", words_.item, words_.key, count));
        }
    }

  private:
    Landmark pointOf(std::string_view line, int item, int point) const {
        double values[3] = {0.0, 0.0, 0.0};
        const int D = kept_.dimensionCount;
        if (readFiniteNumbers(line, values, D,
                              {reader_.sourceName(), reader_.lineNumber(), kept_.missingTokens}) < D) {
            fail(formatText("point %i of %s %i has fewer than %i coordinates", point, words_.item, item, D));
        }
        return {values[0], values[1], D == 3 ? values[2] : 0.0};
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw RunError(
            formatText("\nError! Specimen %i: %s (line %i)", specimen_, what.c_str(), reader_.lineNumber()));
    }

    LineCursor& reader_;
    BlockWords words_;
    int specimen_;
    KeptPoints kept_;
};

} // namespace

TpsDigKey tpsDigKeyOf(std::string_view line) {
    if (beginsWithIgnoringCase(line, "image=") || beginsWithIgnoringCase(line, "comment=") ||
        beginsWithIgnoringCase(line, "variables=")) {
        return TpsDigKey::Note;
    }
    // Each key includes its "=", so a line like "SCALED 2" falls through to None.
    if (beginsWithIgnoringCase(line, "scale=")) {
        return TpsDigKey::Scale;
    }
    if (beginsWithIgnoringCase(line, "curves=") || beginsWithIgnoringCase(line, "outlines=")) {
        return TpsDigKey::Blocks;
    }
    if (beginsWithIgnoringCase(line, "points=")) {
        return TpsDigKey::Points;
    }
    return TpsDigKey::None;
}

double scaleValueOf(std::string_view line) {
    std::string_view text = line.substr(line.find('=') + 1);
    text.remove_prefix(static_cast<std::size_t>(skipBlanks(text)));
    double value = 0.0;
    if (readDecimal(text, value) == 0 || !std::isfinite(value)) {
        // NaN stands for an unusable value, so callers must test for it before doing arithmetic.
        return std::numeric_limits<double>::quiet_NaN();
    }
    return value;
}

void skipPointBlocks(LineCursor& reader, std::string_view keyLine, int specimen, bool missingTokens) {
    // With no curves to fill, pointOf is not called: the 2 has no effect and coordinates are not
    // counted.
    PointBlockReader blocks(reader, blockWordsOf(keyLine), specimen, {2, nullptr, missingTokens});
    if (tpsDigKeyOf(keyLine) == TpsDigKey::Points) {
        blocks.readPoints(0, countAfterEquals(keyLine));
    } else {
        blocks.readBlocks(countAfterEquals(keyLine));
    }
}

void readCurveBlocks(LineCursor& reader, std::string_view keyLine, int specimen, int dimensionCount,
                     std::vector<DigitisedCurve>& curves, bool missingTokens) {
    // OUTLINES= is also of kind Blocks, so the key's text has to be tested as well.
    if (tpsDigKeyOf(keyLine) != TpsDigKey::Blocks || !beginsWithIgnoringCase(keyLine, "curves=")) {
        skipPointBlocks(reader, keyLine, specimen, missingTokens);
        return;
    }
    PointBlockReader blocks(reader, blockWordsOf(keyLine), specimen,
                            {dimensionCount, &curves, missingTokens});
    // If a block fails, the curves appended before the throw remain in `curves`.
    blocks.readBlocks(countAfterEquals(keyLine));
}

} // namespace vorlan
