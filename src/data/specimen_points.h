// The landmarks of one specimen as a per-specimen landmark file gives them (Landmark Editor's and
// IDAV's .pts, 3D Slicer's .fcsv and .mrk.json): its fixed landmarks in order and the points of its
// curves, always in three dimensions. The readers of those formats fill it; the specimen table
// puts the specimens of a run together from it.
#pragma once

#include "data/curves.h"

#include <string>
#include <vector>

namespace vorlan {

struct SpecimenPoints {
    std::vector<Landmark> landmarks;    // fixed landmarks, in order
    std::vector<DigitisedCurve> curves; // curves[k - 1] holds the points of curve k, in file order
    // The file line of every fixed landmark (1-based; 0 where the format has no lines), for messages.
    std::vector<int> landmarkLines;
};

} // namespace vorlan
