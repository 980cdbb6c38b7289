// Procrustes fits on part of a configuration: the similarity (move, turn without reflection,
// scale) that lays chosen landmarks of one configuration best onto those of another, applied to
// all its landmarks, and the superimposition of several configurations on chosen landmarks. The
// estimation of missing landmarks fits its references on the landmarks a specimen has.
#pragma once

#include "data/configuration.h"
#include "shapes/optimal_rotation.h"

#include <vector>

namespace vorlan {

using Points = std::vector<Landmark>;

// p -> to + scale * rotation (p - from).
struct Similarity {
    Landmark from;
    Landmark to;
    double scale = 1.0;
    Rotation rotation = kNoRotation;

    Landmark apply(const Landmark& point) const;
    Landmark applyInverse(const Landmark& point) const;
};

// The similarity that minimises the summed squared distances between its images of the
// landmarks `fitted` of `moving` and the same landmarks of `target`. Without `allowScale` the
// scale stays 1.
Similarity fitOnLandmarks(ConstConfiguration moving, ConstConfiguration target,
                          const std::vector<int>& fitted, int dimensionCount, bool allowScale = true);

// Applies `similarity` to every landmark of `configuration`.
void applySimilarity(Configuration configuration, const Similarity& similarity);

// Superimposes `configurations` in place on the landmarks `fitted`: each is moved, scaled and
// turned as a whole until those landmarks lie best on their mean, which has unit centroid size
// over them. Returns the mean of the whole configurations.
Points superimposeOnLandmarks(std::vector<Points>& configurations, const std::vector<int>& fitted,
                              int dimensionCount);

} // namespace vorlan
