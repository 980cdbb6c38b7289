// Curves as semilandmarks: the points a digitising program writes along a curve (tpsDig's
// CURVES= blocks, the curve points of a per-specimen file), how each curve of a data set is laid
// out, and which landmarks of every configuration lie along each curve once the curves have been
// resampled to the same number of points in every specimen.
#pragma once

#include "data/configuration.h"

#include <vector>

namespace vorlan {

// One curve of one specimen as digitised: its points in order along it, as many as were written.
// A point that cannot be used (tpsDig's "nan" for a lost point) is left out when it is read; a
// point with a missing-value code is kept, and makes the whole curve missing in that specimen.
using DigitisedCurve = std::vector<Landmark>;

// How one curve of the data set becomes semilandmarks, the same in every specimen.
struct CurveLayout {
    // Fixed landmarks (indices into the configuration) at the curve's two ends, when it runs from
    // one to another (a per-specimen file's curves table); -1 for a free end (tpsDig's curves).
    int startLandmark = -1;
    int endLandmark = -1;
    // Points it is resampled to: between the two fixed landmarks when it runs between them, the
    // two ends included otherwise.
    int pointCount = 0;
};

// The landmarks of every configuration that lie along one curve, in order from one end to the
// other, its ends included. The points between the ends slide; the ends stay where they are.
struct SemilandmarkCurve {
    std::vector<int> landmarks;
};

struct CurveData {
    std::vector<CurveLayout> layouts;                   // one per curve, in the file's order
    std::vector<std::vector<DigitisedCurve>> digitised; // per record, per curve; emptied once resampled
    std::vector<SemilandmarkCurve> curves;              // after resampling: one per layout
    int fixedLandmarkCount = 0;                         // landmarks before the first semilandmark

    bool hasSemilandmarks() const { return !curves.empty(); }
};

} // namespace vorlan
