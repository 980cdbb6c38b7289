// The ancestral ontogeny of a simulation: one landmark configuration for every point of
// developmental time, changing smoothly with it. Time runs in stages of the root's ontogeny (0 to
// 8) and goes on beyond both ends, so that a descendant whose ontogeny starts earlier or ends later
// than its ancestor's follows the same path further.
#pragma once

#include "data/configuration.h"

#include <cstdint>
#include <random>
#include <vector>

namespace vorlan::simulate {

// Normal draws from a 64-bit Mersenne twister by the Box-Muller rule, written out so that a seed
// gives the same data set with every standard library.
class NormalDraws {
  public:
    explicit NormalDraws(std::uint64_t seed) : engine_(seed) {}
    double next();
    double uniform(); // in [0, 1)

  private:
    std::mt19937_64 engine_;
    bool hasSpare_ = false;
    double spare_ = 0.0;
};

// shape(t) = base + (t / 8) growth + (t / 8)^2 bend, landmark by landmark: a configuration that
// grows and bends with age. The base is a ring of landmarks of radius 1 (a sphere's band in 3D),
// slightly uneven.
struct AncestralOntogeny {
    int landmarkCount = 0;
    int dimensionCount = 2;
    std::vector<Landmark> base;
    std::vector<Landmark> growth;
    std::vector<Landmark> bend;
};

AncestralOntogeny makeAncestralOntogeny(int landmarkCount, int dimensionCount, NormalDraws& draws);

// The configuration at developmental time t (in stages of the root's ontogeny).
void shapeAt(const AncestralOntogeny& ontogeny, double t, Configuration shape);

// The square root of the summed squared distances of the landmarks from their centroid.
double centroidSize(ConstConfiguration shape);

} // namespace vorlan::simulate
