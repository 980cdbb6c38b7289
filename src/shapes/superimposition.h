// Generalised Procrustes superimposition of the specimens as read (--align), and the measure that
// tells whether data look superimposed at all. The analysis compares coordinates as they stand,
// so specimens digitised at different positions, orientations and sizes must be superimposed first.
#pragma once

#include "data/dataset.h"
#include "data/settings.h"

namespace vorlan {

struct SuperimpositionResult {
    int iterations = 0;    // rotations of every specimen onto the mean, until the mean settled
    bool converged = true; // false when the mean still moved after the last iteration allowed
};

// Superimposes the specimens read from the data file (records 0 .. specimensRead-1) in place:
// each is centred on its centroid, scaled to unit centroid size (shape only), then all are rotated,
// without reflection, onto their mean, which is computed again until it settles. Throws RunError
// naming the specimen when a configuration cannot be superimposed: all its landmarks at one point
// (shape), or coordinates whose squares overflow.
SuperimpositionResult superimposeSpecimens(Dataset& data, Alignment alignment);

// The mean of the landmarks, summed in order.
Landmark centroidOf(ConstConfiguration configuration);

// The square root of the summed squared distances of the landmarks from their centroid.
double centroidSize(ConstConfiguration configuration, int dimensionCount);

// What the superimposition is called in the notes and on the results page.
const char* alignmentDescription(Alignment alignment);

// How far the specimens as read are from superimposed: their centroids' spread against their
// size, and the range of their centroid sizes.
struct PlacementSpread {
    double largestCentroidOffset = 0.0; // largest distance of a centroid from the mean centroid
    double medianRadius = 0.0;          // median root-mean-square distance of landmarks from their centroid
    double smallestSize = 0.0;          // centroid sizes
    double largestSize = 0.0;
    int farthestSpecimen = -1;    // record whose centroid lies farthest from the mean centroid
    bool centroidsSpread = false; // the farthest centroid lies more than a tenth of the median radius off
    bool sizesSpread = false;     // the largest centroid size is more than twice the smallest
};

PlacementSpread measurePlacementSpread(const Dataset& data);

} // namespace vorlan
