// The .pts landmark files of Landmark Editor and IDAV, one specimen per file: a "Version 1.0"
// line, the number of points, then one point per line, a name and x y z. Points named S.n are the
// fixed landmarks (n from 1), points named C.k.m the m-th point of curve k.
#pragma once

#include "data/specimen_points.h"

#include <string>
#include <string_view>

namespace vorlan {

// Reads the file's text. Throws RunError naming the file and the line for a line that is not a
// point, a point without three coordinates, a landmark number out of order, or a count that the
// points do not match. With `missingTokens` (--missing), NA or ? in place of a coordinate reads as
// NaN.
SpecimenPoints readPtsFile(std::string_view text, const std::string& sourceName, bool missingTokens = false);

} // namespace vorlan
