// The wireframe of a landmark configuration: pairs of landmarks joined by a line in the drawings
// of shapes, read from a file as morphometrics programs write them (one pair per line).
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace vorlan {

// Two landmarks joined in the drawings, by their index (0-based) in a configuration.
struct LandmarkLink {
    int from = 0;
    int to = 0;
};

// One pair of landmark numbers per line, counted from 1, separated by a comma or blanks; blank
// lines are skipped. A line that is not such a pair, or that names a landmark outside 1 to
// `landmarkCount`, is refused with a RunError naming the file and the line.
std::vector<LandmarkLink> readLandmarkLinks(std::istream& in, const std::string& sourceName,
                                            int landmarkCount);

} // namespace vorlan
