/*
 * Replaces the digitised points of each curve by a set number of semilandmarks spaced evenly along
 * it, stored after the fixed landmarks of each specimen. Curves that come without layouts get them
 * from layOutTpsCurves, which has to run before resampleCurves, since that drops the digitised
 * points when it finds no layouts. resampleCurves builds a wider table of shapes, then replaces
 * the old table and the landmark count together. Missing semilandmarks travel through this work as
 * NaN and end as zeros named in the data set's list of missing landmarks.
 */
#include "data/curve_resampling.h"

#include "core/errors.h"
#include "core/text_format.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <limits>

namespace vorlan {

namespace {

double distanceBetween(const Landmark& a, const Landmark& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A share of 0 gives a and 1 gives b; from x = 2 to x = 6, a share of 0.25 gives 3.
Landmark pointBetween(const Landmark& a, const Landmark& b, double share) {
    return {a.x + share * (b.x - a.x), a.y + share * (b.y - a.y), a.z + share * (b.z - a.z)};
}

// One NaN coordinate is enough to make the point missing. The test needs isnan because NaN
// compares unequal even to itself.
bool isMissingPoint(const Landmark& point) {
    return std::isnan(point.x) || std::isnan(point.y) || std::isnan(point.z);
}

constexpr Landmark kMissingPoint{std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::quiet_NaN()};

// The polyline a curve is resampled along: its digitised points, between its fixed ends when it
// has them.
std::vector<Landmark> polylineOf(const DigitisedCurve& digitised, const CurveLayout& layout,
                                 ConstConfiguration fixed) {
    // A negative landmark number in the layout means that end is not fixed, so the line then
    // starts or stops at a digitised point.
    std::vector<Landmark> points;
    points.reserve(digitised.size() + 2);
    if (layout.startLandmark >= 0) {
        points.push_back(fixed[static_cast<std::size_t>(layout.startLandmark)]);
    }
    points.insert(points.end(), digitised.begin(), digitised.end());
    if (layout.endLandmark >= 0) {
        points.push_back(fixed[static_cast<std::size_t>(layout.endLandmark)]);
    }
    return points;
}

bool runsBetweenFixedLandmarks(const CurveLayout& layout) {
    return layout.startLandmark >= 0 && layout.endLandmark >= 0;
}

// Whether a fixed landmark of a record is among those the data file marks missing.
bool isMissingLandmark(const std::vector<MissingLandmark>& missing, int record, int landmark) {
    return std::any_of(missing.begin(), missing.end(), [&](const MissingLandmark& m) {
        return m.specimen == record && m.landmark == landmark;
    });
}

// The list has to be asked because a missing fixed landmark is held at 0, which looks like an
// ordinary coordinate.
bool endsOnMissingLandmark(const CurveLayout& layout, const std::vector<MissingLandmark>& missing,
                           int record) {
    return (layout.startLandmark >= 0 && isMissingLandmark(missing, record, layout.startLandmark)) ||
           (layout.endLandmark >= 0 && isMissingLandmark(missing, record, layout.endLandmark));
}

// The semilandmarks of one curve of one specimen: between its fixed ends, or its ends included.
// A curve with a missing point, or that ends on a missing landmark, gives missing semilandmarks.
std::vector<Landmark> semilandmarksOf(const DigitisedCurve& digitised, const CurveLayout& layout,
                                      ConstConfiguration fixed, bool missingEnd) {
    const std::vector<Landmark> polyline = polylineOf(digitised, layout, fixed);
    const std::size_t count = static_cast<std::size_t>(layout.pointCount);
    // Without this test the curve would be drawn to the zeros of the missing landmark, which the
    // NaN scan below cannot notice.
    if (missingEnd) {
        return std::vector<Landmark>(count, kMissingPoint);
    }
    for (const Landmark& point : polyline) {
        if (isMissingPoint(point)) {
            return std::vector<Landmark>(count, kMissingPoint);
        }
    }
    // The ends count as semilandmarks here, so pointCount must be at least 2, as resampleEvenly
    // asserts.
    if (!runsBetweenFixedLandmarks(layout)) {
        return resampleEvenly(polyline, layout.pointCount);
    }
    // The two extra points fall on the fixed landmarks, which the table already holds, and are cut
    // off again. With pointCount 3, five points are made and the middle three kept, at a quarter,
    // half and three quarters of the length.
    std::vector<Landmark> withEnds = resampleEvenly(polyline, layout.pointCount + 2);
    return {withEnds.begin() + 1, withEnds.end() - 1};
}

// Which landmarks lie along each curve once its semilandmarks follow the fixed landmarks.
std::vector<SemilandmarkCurve> curvesAlong(const std::vector<CurveLayout>& layouts, int fixedCount) {
    std::vector<SemilandmarkCurve> curves;
    // Runs on from curve to curve without a reset, so the numbers match the order in which
    // resampleCurves writes the points. With 10 fixed landmarks, a first curve of 3 points between
    // landmarks 2 and 5 gets 2, 10, 11, 12, 5, and the next curve starts at 13.
    int next = fixedCount;
    for (const CurveLayout& layout : layouts) {
        SemilandmarkCurve& curve = curves.emplace_back();
        if (layout.startLandmark >= 0) {
            curve.landmarks.push_back(layout.startLandmark);
        }
        for (int i = 0; i < layout.pointCount; ++i) {
            curve.landmarks.push_back(next++);
        }
        if (layout.endLandmark >= 0) {
            curve.landmarks.push_back(layout.endLandmark);
        }
    }
    return curves;
}

// Semilandmarks of missing curves join the landmarks the file marks missing, held at 0 as those
// are, and the list stays in record order, then landmark order.
void listMissingSemilandmarks(ConfigurationTable& shapes, int fixedCount,
                              std::vector<MissingLandmark>& missing) {
    for (int record = 0; record < shapes.size(); ++record) {
        Configuration shape = shapes[record];
        // Starts past the fixed landmarks, whose missing ones are in the list already.
        for (std::size_t l = static_cast<std::size_t>(fixedCount); l < shape.size(); ++l) {
            if (isMissingPoint(shape[l])) {
                missing.push_back({record, static_cast<int>(l)});
                shape[l] = Landmark{};
            }
        }
    }
    // The new entries were added behind those of the file, so the whole list is sorted again.
    std::stable_sort(missing.begin(), missing.end(), [](const MissingLandmark& a, const MissingLandmark& b) {
        return a.specimen != b.specimen ? a.specimen < b.specimen : a.landmark < b.landmark;
    });
}

} // namespace

// Measures the running length at each point, then walks the segments once, placing each new point
// at its share of the total length. For points at lengths 0, 1 and 4 and a count of 5, the targets
// between the ends are 1, 2 and 3: the first falls on the middle point, the others at one and two
// thirds of the second segment.
std::vector<Landmark> resampleEvenly(std::span<const Landmark> points, int count) {
    assert(count >= 2 && !points.empty());
    std::vector<double> along(points.size(), 0.0); // length from the first point
    for (std::size_t i = 1; i < points.size(); ++i) {
        along[i] = along[i - 1] + distanceBetween(points[i - 1], points[i]);
    }
    const double length = along.back();
    std::vector<Landmark> resampled;
    resampled.reserve(static_cast<std::size_t>(count));
    // Coinciding points, or a single one, have no length to divide, so the result is count copies
    // of the first. The negated comparison also catches a NaN length.
    if (!(length > 0.0)) {
        resampled.assign(static_cast<std::size_t>(count), points.front());
        return resampled;
    }
    resampled.push_back(points.front());
    std::size_t segment = 1; // the segment from points[segment - 1] to points[segment]
    for (int k = 1; k < count - 1; ++k) {
        const double target = length * k / (count - 1);
        // Targets grow with k, so the segment never has to move back; the first condition keeps it
        // within the points.
        while (segment + 1 < points.size() && along[segment] < target) {
            ++segment;
        }
        const double span = along[segment] - along[segment - 1];
        // A segment between two equal points has no length; a share of 0 takes its start instead
        // of dividing by zero.
        const double share = span > 0.0 ? (target - along[segment - 1]) / span : 0.0;
        resampled.push_back(pointBetween(points[segment - 1], points[segment], share));
    }
    // The last point is copied, not computed, so rounding cannot shift it.
    resampled.push_back(points.back());
    return resampled;
}

void layOutTpsCurves(Dataset& data, int pointCount) {
    const std::vector<std::vector<DigitisedCurve>>& digitised = data.curves.digitised;
    if (digitised.empty()) {
        return;
    }
    // The first record sets the number of curves that the others must match. Both checks finish
    // before any layout is assigned, so an error leaves the layouts as they were.
    const std::size_t curveCount = digitised.front().size();
    for (std::size_t record = 0; record < digitised.size(); ++record) {
        const Specimen& specimen = data.specimens[record];
        if (digitised[record].size() != curveCount) {
            throw RunError(formatText("\nError! Specimen %i (%s) has %i curves and specimen 0 has %i: with "
                                      "--curves every record needs the same curves, in the same order",
                                      specimen.specimenNumber, identifierOf(specimen).c_str(),
                                      static_cast<int>(digitised[record].size()),
                                      static_cast<int>(curveCount)));
        }
        for (std::size_t curve = 0; curve < curveCount; ++curve) {
            if (digitised[record][curve].size() < 2) {
                throw RunError(formatText("\nError! Specimen %i (%s): curve %i has %i points that can be "
                                          "used; --curves needs at least 2 to resample it",
                                          specimen.specimenNumber, identifierOf(specimen).c_str(),
                                          static_cast<int>(curve),
                                          static_cast<int>(digitised[record][curve].size())));
            }
        }
    }
    // With neither end fixed, the first and last digitised points of each curve become
    // semilandmarks themselves.
    data.curves.layouts.assign(curveCount, CurveLayout{-1, -1, pointCount});
}

// Runs once for a data set: the layouts stay but the digitised points are gone afterwards, and a
// second call would look for them.
void resampleCurves(Dataset& data) {
    CurveData& curves = data.curves;
    if (curves.layouts.empty()) {
        curves.digitised.clear();
        return;
    }
    const int fixedCount = data.landmarkCount;
    int semilandmarkCount = 0;
    for (const CurveLayout& layout : curves.layouts) {
        semilandmarkCount += layout.pointCount;
    }
    const int records = data.shapes.size();
    // Each curve yields exactly pointCount points, so this size is filled completely: 10 fixed
    // landmarks with curves of 3 and 5 points make 18.
    ConfigurationTable shapes(records, fixedCount + semilandmarkCount);
    for (int record = 0; record < records; ++record) {
        const ConstConfiguration fixed = data.shapes[record];
        Configuration shape = shapes[record];
        std::copy(fixed.begin(), fixed.end(), shape.begin());
        std::size_t next = static_cast<std::size_t>(fixedCount);
        const std::vector<DigitisedCurve>& digitised = curves.digitised[static_cast<std::size_t>(record)];
        for (std::size_t curve = 0; curve < curves.layouts.size(); ++curve) {
            const CurveLayout& layout = curves.layouts[curve];
            const bool missingEnd = endsOnMissingLandmark(layout, data.missingLandmarks, record);
            for (const Landmark& point : semilandmarksOf(digitised[curve], layout, fixed, missingEnd)) {
                shape[next++] = point;
            }
        }
    }
    // Has to follow the loop, which needs the list to name fixed landmarks only, and to precede
    // the move, so that no NaN reaches the data set's shapes.
    listMissingSemilandmarks(shapes, fixedCount, data.missingLandmarks);
    data.shapes = std::move(shapes);
    data.landmarkCount = fixedCount + semilandmarkCount;
    curves.fixedLandmarkCount = fixedCount;
    curves.curves = curvesAlong(curves.layouts, fixedCount);
    curves.digitised.clear();
    curves.digitised.shrink_to_fit();
}

} // namespace vorlan
