// Semilandmarks slid along their curves: each point between a curve's ends moves along the curve's
// tangent there (from its two neighbours on the curve) to where the thin-plate spline from the mean
// shape bends least (Bookstein 1997; Gunz, Mitteroecker & Bookstein 2005), or to where it lies
// nearest the mean (--slide procrustes), alternating with the Procrustes superimposition until
// both settle. Without sliding, points spaced evenly along each specimen's curve would count their
// spacing as a difference in shape.
#pragma once

#include "data/dataset.h"
#include "data/settings.h"
#include "shapes/superimposition.h"

namespace vorlan {

struct SlidingResult {
    SuperimpositionResult superimposition; // the last superimposition's
    int rounds = 0;                        // slides of every specimen, each followed by a superimposition
    bool settled = true;                   // false when the points still moved after the last round allowed
    double energyBefore = 0.0; // bending energy from the mean, summed over the specimens, before sliding
    double energyAfter = 0.0;  // and after
};

// Superimposes the specimens (superimposeSpecimens) and, when data.curves has semilandmarks, slides
// them by `criterion` in turn with the superimposition until they settle. The spline of the
// mean is factorised once per round and serves every specimen; the specimens of a round are slid
// on up to `threadCount` threads, with the same result for any number. Throws RunError when the
// mean shape cannot carry a spline (two of its landmarks at one point), naming them.
SlidingResult superimposeAndSlide(Dataset& data, Alignment alignment, SlideCriterion criterion,
                                  int threadCount);

// The bending-energy matrix of a mean shape, over its landmarks at distinct points: a landmark that
// lies on an earlier one (a curve's end that tpsDig starts on a landmark) is left out of the spline.
struct BendingEnergy {
    std::vector<int> rowOf;     // per landmark, its row of the matrix; -1 when it is left out
    std::vector<int> kept;      // the landmarks of the rows, in order
    std::vector<double> matrix; // kept.size() square, row by row
};

// Throws RunError when the mean's distinct landmarks cannot carry a spline (all on one line, or in
// space on one plane).
BendingEnergy bendingEnergyOfMean(ConstConfiguration mean, int dimensionCount);

// The slides of the semilandmarks of `shape` towards `mean` by `criterion`, one per point between a
// curve's ends, in the order of the curves and along each: how far each should move along its
// tangent. `bendingEnergy`, that of the mean, is read by the bending criterion only.
std::vector<double> semilandmarkSlides(ConstConfiguration shape, ConstConfiguration mean,
                                       const std::vector<SemilandmarkCurve>& curves, SlideCriterion criterion,
                                       const BendingEnergy& bendingEnergy);

// The bending energy of the spline from the mean (whose bending energy is given) onto `shape`.
double bendingEnergyOf(ConstConfiguration shape, const BendingEnergy& bendingEnergy, int dimensionCount);

} // namespace vorlan
