// tpsDig's own lines in a TPS file: the keys it writes beside a record's landmarks (IMAGE=,
// SCALE=, COMMENT=, VARIABLES=) and the blocks of curve and outline points after them (CURVES= or
// OUTLINES=, then per curve a POINTS= line and its coordinate lines). The TPS reader passes them
// by before it looks for its own keywords, which they would otherwise seem to hold.
#pragma once

#include "data/curves.h"
#include "data/line_reader.h"

#include <string_view>
#include <vector>

namespace vorlan {

enum class TpsDigKey {
    None,   // not one of tpsDig's lines
    Note,   // IMAGE=, COMMENT=, VARIABLES=: nothing the analysis uses
    Scale,  // SCALE=: units per pixel
    Blocks, // CURVES= or OUTLINES=: a count of point blocks follows
    Points, // POINTS=: one block of points
};

// Which key a line begins with, in any letter case (the line reader has taken the blanks before it).
TpsDigKey tpsDigKeyOf(std::string_view line);

// The value of a SCALE= line; NaN when it is not a finite number. Refuses nothing (the value
// counts only with --scale); the reader refuses a decimal comma in it, as in every number.
double scaleValueOf(std::string_view line);

// Reads past the point blocks that `keyLine` (a CURVES=, OUTLINES= or lone POINTS= line) opens:
// every POINTS=p line and its p coordinate lines. Throws RunError naming the specimen and the line
// when the lines do not match the counts.
// With `missingTokens` (--missing), a point written NA or ? counts as a point.
void skipPointBlocks(LineCursor& reader, std::string_view keyLine, int specimen, bool missingTokens = false);

// Reads the point blocks of a CURVES= line as skipPointBlocks passes them, and appends each curve's
// points (`dimensionCount` coordinates per line) to `curves`; a "nan" line, a point the digitiser
// lost, is left out. OUTLINES= blocks and a lone POINTS= line are only passed by. Throws RunError
// naming the specimen, the curve and the line for a point without its coordinates.
void readCurveBlocks(LineCursor& reader, std::string_view keyLine, int specimen, int dimensionCount,
                     std::vector<DigitisedCurve>& curves, bool missingTokens = false);

} // namespace vorlan
