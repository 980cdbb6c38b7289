/*
 * Finds landmarks and curve points marked as missing. Both entry points put a point through the
 * same test, which takes it as missing as soon as one coordinate is. They record the outcome
 * differently: a landmark goes into a list of specimen and landmark indices, while a curve point
 * has only its own NaN coordinates to show it.
 */
#include "data/missing_marks.h"

#include <cmath>
#include <limits>

namespace vorlan {

namespace {

// NaN is what the readers make of NA and ?.
bool marksMissing(double coordinate, const RunSettings& settings) {
    // NaN compares false with every number, so neither test below would catch it. Under the
    // negative convention 0 is a valid coordinate; with a code the match is exact, without
    // tolerance.
    if (std::isnan(coordinate)) {
        return true;
    }
    return settings.missingMark == MissingMark::Negative ? coordinate < 0.0
                                                         : coordinate == settings.missingCode;
}

bool isMarkedMissing(const Landmark& landmark, int dimensionCount, const RunSettings& settings) {
    return marksMissing(landmark.x, settings) || marksMissing(landmark.y, settings) ||
           (dimensionCount == 3 && marksMissing(landmark.z, settings));
}

} // namespace

void markMissingLandmarks(Dataset& data, const RunSettings& settings) {
    // Cleared before the early return, so a list from an earlier call cannot survive.
    data.missingLandmarks.clear();
    if (settings.missingMark == MissingMark::None) {
        return;
    }
    for (int n = 0; n < data.specimensRead; ++n) {
        Configuration shape = data.shapes[n];
        for (int l = 0; l < data.landmarkCount; ++l) {
            Landmark& landmark = shape[static_cast<std::size_t>(l)];
            if (isMarkedMissing(landmark, data.dimensionCount, settings)) {
                data.missingLandmarks.push_back({n, l});
                landmark = Landmark{};
            }
        }
    }
}

void markMissingCurvePoints(Dataset& data, const RunSettings& settings) {
    if (settings.missingMark == MissingMark::None) {
        return;
    }
    const double missing = std::numeric_limits<double>::quiet_NaN();
    for (std::vector<DigitisedCurve>& curves : data.curves.digitised) {
        for (DigitisedCurve& curve : curves) {
            for (Landmark& point : curve) {
                if (isMarkedMissing(point, data.dimensionCount, settings)) {
                    point = Landmark{missing, missing, missing};
                }
            }
        }
    }
}

} // namespace vorlan
