// 3D Slicer's markups fiducial files (.fcsv), one specimen per file: comment lines beginning with
// "#" (the file's version, its coordinate system and its columns), then one control point per line,
// comma-separated, with its x, y and z. Every control point is a fixed landmark, in file order.
#pragma once

#include "data/specimen_points.h"

#include <string>
#include <string_view>

namespace vorlan {

// Reads the file's text. Points written in RAS coordinates are turned into LPS (x and y negated),
// as Slicer writes them since version 4.11, so that files of either system agree. Throws RunError
// naming the file and the line for a point without three coordinates. With `missingTokens`
// (--missing), NA or ? in place of a coordinate reads as NaN.
SpecimenPoints readFcsvFile(std::string_view text, const std::string& sourceName, bool missingTokens = false);

} // namespace vorlan
