// 3D Slicer's markups files (.mrk.json), one specimen per file: a JSON object whose "markups" list
// holds point lists ("Fiducial") and curves ("Curve", "OpenCurve", "ClosedCurve"), each with its
// control points and their positions. The control points of the point lists are the fixed
// landmarks, in order; the curves' control points are the points of curves 1, 2, ... in order.
#pragma once

#include "data/specimen_points.h"

#include <string>
#include <string_view>

namespace vorlan {

// Reads the file's text. A control point whose "positionStatus" is "missing" (Slicer's mark for a
// landmark skipped while placing them) is kept as a missing point (NaN). Markups in RAS
// coordinates are turned into LPS (x and y negated), as in .fcsv files. Throws RunError naming the
// file for text that is not JSON, or a control point without a position of three numbers.
SpecimenPoints readMrkJsonFile(std::string_view text, const std::string& sourceName);

} // namespace vorlan
