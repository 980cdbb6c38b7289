// Curves resampled to semilandmarks: each specimen's digitised curve replaced by the same number of
// points equally spaced along its length, appended to its configuration after the fixed landmarks,
// so that every specimen has the same landmarks and the points of a curve correspond in order.
#pragma once

#include "data/dataset.h"

#include <span>
#include <vector>

namespace vorlan {

// `count` points (at least 2) equally spaced along the polyline through `points`, by length along
// it, its first and last point among them. A polyline of one point, or of no length, gives `count`
// copies of its first point.
std::vector<Landmark> resampleEvenly(std::span<const Landmark> points, int count);

// tpsDig's curves with --curves N: one layout per curve of the first record, each resampled to N
// points, its ends included. Throws RunError naming the record when a record has other curves than
// the first (another number of them), or a curve with fewer than 2 points that can be used.
void layOutTpsCurves(Dataset& data, int pointCount);

// Resamples every record's digitised curves by data.curves.layouts, appends the points to each
// configuration (data.landmarkCount grows to match), fills data.curves.curves and empties the
// digitised points. A curve holding a missing point (NaN), or ending on a fixed landmark listed in
// data.missingLandmarks, gives missing semilandmarks in that specimen: they join that list, held at 0
// as the landmarks of the list are. Does nothing without curves.
void resampleCurves(Dataset& data);

} // namespace vorlan
