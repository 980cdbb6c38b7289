#include "shapes/semilandmark_sliding.h"

#include "core/errors.h"
#include "core/parallel_tasks.h"
#include "core/text_format.h"
#include "shapes/positive_system.h"
#include "shapes/thin_plate_spline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

namespace vorlan {

namespace {

// Rounds stop when the Procrustes sum of squares (the specimens' squared distances to their mean)
// changes by less than this share in a round, as geomorph's gpagen stops on its change. The first
// rounds take nearly all of the fall in energy; after them the points of every specimen keep
// creeping along their curves together, a tenth of a per cent of the sum of squares a round on the
// toothed-whale skulls, which further rounds would follow without end. Each round costs a
// factorisation and a system per specimen.
constexpr double kSlidingSettledShare = 1e-3;
constexpr int kMostRounds = 100;

// A point between a curve's ends, and its two neighbours along the curve.
struct SlidingPoint {
    std::size_t landmark = 0;
    std::size_t before = 0;
    std::size_t after = 0;
};

std::vector<SlidingPoint> slidingPointsOf(const std::vector<SemilandmarkCurve>& curves) {
    std::vector<SlidingPoint> points;
    for (const SemilandmarkCurve& curve : curves) {
        for (std::size_t i = 1; i + 1 < curve.landmarks.size(); ++i) {
            points.push_back({static_cast<std::size_t>(curve.landmarks[i]),
                              static_cast<std::size_t>(curve.landmarks[i - 1]),
                              static_cast<std::size_t>(curve.landmarks[i + 1])});
        }
    }
    return points;
}

// The unit tangent at a sliding point, from its neighbours; zero where they coincide.
Landmark tangentAt(ConstConfiguration shape, const SlidingPoint& point) {
    const Landmark& a = shape[point.before];
    const Landmark& b = shape[point.after];
    Landmark t{b.x - a.x, b.y - a.y, b.z - a.z};
    const double length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    if (!(length > 0.0)) {
        return {};
    }
    return {t.x / length, t.y / length, t.z / length};
}

double dot(const Landmark& a, const Landmark& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Bending energy times each axis of the shape: per landmark of the spline, its row of the matrix
// times the x, y and z coordinates.
std::vector<Landmark> energyTimesShape(ConstConfiguration shape, const BendingEnergy& energy) {
    const std::size_t count = energy.kept.size();
    std::vector<Landmark> product(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double* row = &energy.matrix[i * count];
        Landmark sum;
        for (std::size_t j = 0; j < count; ++j) {
            const Landmark& point = shape[static_cast<std::size_t>(energy.kept[j])];
            sum.x += row[j] * point.x;
            sum.y += row[j] * point.y;
            sum.z += row[j] * point.z;
        }
        product[i] = sum;
    }
    return product;
}

// The slides t along the tangents u that minimise the bending energy of the shape moved by them:
// (U'BU) t = -U'Bx, where (U'BU)ij = B(si, sj) (ui . uj). A point that the spline leaves out (it
// lies on another landmark of the mean) does not slide.
std::vector<double> bendingSlides(ConstConfiguration shape, const std::vector<SlidingPoint>& points,
                                  std::vector<Landmark> tangents, const BendingEnergy& energy) {
    const std::size_t count = energy.kept.size();
    const std::size_t m = points.size();
    std::vector<std::size_t> rows(m);
    for (std::size_t i = 0; i < m; ++i) {
        const int row = energy.rowOf[points[i].landmark];
        rows[i] = row < 0 ? 0 : static_cast<std::size_t>(row);
        if (row < 0) {
            tangents[i] = Landmark{};
        }
    }
    const std::vector<Landmark> bx = energyTimesShape(shape, energy);
    std::vector<double> system(m * m, 0.0);
    std::vector<double> slides(m);
    for (std::size_t i = 0; i < m; ++i) {
        slides[i] = -dot(tangents[i], bx[rows[i]]);
        const double* row = &energy.matrix[rows[i] * count];
        for (std::size_t j = i; j < m; ++j) {
            system[i * m + j] = row[rows[j]] * dot(tangents[i], tangents[j]);
        }
    }
    solvePositiveSystem(system, static_cast<int>(m), slides);
    return slides;
}

// The slides that bring every point nearest to its place in the mean: the mean's offset along the tangent.
std::vector<double> procrustesSlides(ConstConfiguration shape, ConstConfiguration mean,
                                     const std::vector<SlidingPoint>& points,
                                     const std::vector<Landmark>& tangents) {
    std::vector<double> slides(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Landmark& x = shape[points[i].landmark];
        const Landmark& target = mean[points[i].landmark];
        slides[i] = dot(tangents[i], Landmark{target.x - x.x, target.y - x.y, target.z - x.z});
    }
    return slides;
}

void meanShapeOf(const Dataset& data, Configuration mean) {
    std::fill(mean.begin(), mean.end(), Landmark{});
    for (int i = 0; i < data.specimensRead; ++i) {
        addConfiguration(data.shapes[i], mean);
    }
    divideIntoMean(mean, data.specimensRead);
}

// Landmarks of the mean closer than this share of its size to an earlier one are one point to the
// spline: a curve that tpsDig starts on a landmark repeats that landmark's position.
constexpr double kSamePointShare = 1e-9;

bool samePoint(const Landmark& a, const Landmark& b, double tolerance) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.z - b.z) <= tolerance;
}

double summedEnergy(const Dataset& data, const BendingEnergy& energy) {
    double sum = 0.0;
    for (int i = 0; i < data.specimensRead; ++i) {
        sum += bendingEnergyOf(data.shapes[i], energy, data.dimensionCount);
    }
    return sum;
}

// Each specimen's curves as they stood before sliding, in its own frame: the semilandmarks keep to
// them, placed by their length along each, so that sliding along the tangents never takes a point
// off its curve or past its neighbours.
struct CurvePath {
    std::vector<Landmark> points; // the curve's landmarks in order, its ends included
    std::vector<double> along;    // length along the curve to each of them
};

CurvePath pathThrough(ConstConfiguration shape, const SemilandmarkCurve& curve) {
    CurvePath path;
    double length = 0.0;
    for (const int landmark : curve.landmarks) {
        const Landmark& point = shape[static_cast<std::size_t>(landmark)];
        if (!path.points.empty()) {
            const Landmark& last = path.points.back();
            length +=
                std::sqrt((point.x - last.x) * (point.x - last.x) + (point.y - last.y) * (point.y - last.y) +
                          (point.z - last.z) * (point.z - last.z));
        }
        path.points.push_back(point);
        path.along.push_back(length);
    }
    return path;
}

Landmark pointAlong(const CurvePath& path, double length) {
    const auto next = std::upper_bound(path.along.begin(), path.along.end(), length);
    if (next == path.along.begin()) {
        return path.points.front();
    }
    if (next == path.along.end()) {
        return path.points.back();
    }
    const std::size_t i = static_cast<std::size_t>(next - path.along.begin());
    const double span = path.along[i] - path.along[i - 1];
    const double share = span > 0.0 ? (length - path.along[i - 1]) / span : 0.0;
    const Landmark& a = path.points[i - 1];
    const Landmark& b = path.points[i];
    return {a.x + share * (b.x - a.x), a.y + share * (b.y - a.y), a.z + share * (b.z - a.z)};
}

// One specimen's place along its curves: the configuration before sliding and, per curve, its
// path and the length along it of each of its landmarks.
struct SpecimenOnCurves {
    std::vector<Landmark> start;
    std::vector<CurvePath> paths;
    std::vector<std::vector<double>> lengths;
};

SpecimenOnCurves placeOnCurves(ConstConfiguration shape, const std::vector<SemilandmarkCurve>& curves) {
    SpecimenOnCurves specimen;
    specimen.start.assign(shape.begin(), shape.end());
    for (const SemilandmarkCurve& curve : curves) {
        specimen.paths.push_back(pathThrough(shape, curve));
        specimen.lengths.push_back(specimen.paths.back().along);
    }
    return specimen;
}

// The configuration in the specimen's own frame, each semilandmark at its length along its curve.
void rebuild(const SpecimenOnCurves& specimen, const std::vector<SemilandmarkCurve>& curves,
             Configuration shape) {
    std::copy(specimen.start.begin(), specimen.start.end(), shape.begin());
    for (std::size_t c = 0; c < curves.size(); ++c) {
        const std::vector<int>& landmarks = curves[c].landmarks;
        for (std::size_t i = 1; i + 1 < landmarks.size(); ++i) {
            shape[static_cast<std::size_t>(landmarks[i])] =
                pointAlong(specimen.paths[c], specimen.lengths[c][i]);
        }
    }
}

// Moves each sliding point by its slide (measured in the superimposed frame, `scale` times the
// specimen's own) along its curve, keeping the points of a curve in their order along it.
void moveAlongCurves(SpecimenOnCurves& specimen, const std::vector<SemilandmarkCurve>& curves,
                     const std::vector<double>& slides, double scale) {
    std::size_t next = 0;
    for (std::size_t c = 0; c < curves.size(); ++c) {
        std::vector<double>& lengths = specimen.lengths[c];
        const std::size_t last = lengths.size() - 1;
        for (std::size_t i = 1; i < last; ++i) {
            lengths[i] = std::clamp(lengths[i] + slides[next++] / scale, lengths[0], lengths[last]);
        }
        for (std::size_t i = 1; i < last; ++i) {
            lengths[i] = std::max(lengths[i], lengths[i - 1]);
        }
    }
}

double squaredDistanceBetween(ConstConfiguration a, ConstConfiguration b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Landmark d{a[i].x - b[i].x, a[i].y - b[i].y, a[i].z - b[i].z};
        sum += dot(d, d);
    }
    return sum;
}

// The Procrustes sum of squares: the specimens' summed squared distances to their mean.
double procrustesSumOfSquares(const Dataset& data, ConstConfiguration mean) {
    double sum = 0.0;
    for (int i = 0; i < data.specimensRead; ++i) {
        sum += squaredDistanceBetween(data.shapes[i], mean);
    }
    return sum;
}

} // namespace

double bendingEnergyOf(ConstConfiguration shape, const BendingEnergy& energy, int dimensionCount) {
    const std::vector<Landmark> bx = energyTimesShape(shape, energy);
    double sum = 0.0;
    for (std::size_t i = 0; i < energy.kept.size(); ++i) {
        const Landmark& point = shape[static_cast<std::size_t>(energy.kept[i])];
        sum += point.x * bx[i].x + point.y * bx[i].y;
        if (dimensionCount == 3) {
            sum += point.z * bx[i].z;
        }
    }
    return sum;
}

BendingEnergy bendingEnergyOfMean(ConstConfiguration mean, int dimensionCount) {
    BendingEnergy energy;
    const double tolerance = kSamePointShare * centroidSize(mean, dimensionCount);
    std::vector<Landmark> distinct;
    for (std::size_t i = 0; i < mean.size(); ++i) {
        const bool repeated = std::any_of(distinct.begin(), distinct.end(), [&](const Landmark& point) {
            return samePoint(point, mean[i], tolerance);
        });
        energy.rowOf.push_back(repeated ? -1 : static_cast<int>(distinct.size()));
        if (!repeated) {
            energy.kept.push_back(static_cast<int>(i));
            distinct.push_back(mean[i]);
        }
    }
    const std::optional<ThinPlateSpline> spline = ThinPlateSpline::forReference(distinct, dimensionCount);
    if (!spline) {
        throw RunError(
            "\nError. The landmarks of the mean shape lie on one line (in space, on one plane): the "
            "semilandmarks cannot slide by the bending energy of a spline from it; give --slide "
            "procrustes");
    }
    energy.matrix = spline->bendingEnergyMatrix();
    return energy;
}

std::vector<double> semilandmarkSlides(ConstConfiguration shape, ConstConfiguration mean,
                                       const std::vector<SemilandmarkCurve>& curves, SlideCriterion criterion,
                                       const BendingEnergy& bendingEnergy) {
    const std::vector<SlidingPoint> points = slidingPointsOf(curves);
    std::vector<Landmark> tangents;
    tangents.reserve(points.size());
    for (const SlidingPoint& point : points) {
        tangents.push_back(tangentAt(shape, point));
    }
    return criterion == SlideCriterion::BendingEnergy ? bendingSlides(shape, points, tangents, bendingEnergy)
                                                      : procrustesSlides(shape, mean, points, tangents);
}

SlidingResult superimposeAndSlide(Dataset& data, Alignment alignment, SlideCriterion criterion,
                                  int threadCount) {
    SlidingResult result;
    const std::vector<SemilandmarkCurve>& curves = data.curves.curves;
    if (!data.curves.hasSemilandmarks() || data.specimensRead == 0) {
        result.superimposition = superimposeSpecimens(data, alignment);
        return result;
    }
    std::vector<SpecimenOnCurves> specimens;
    for (int i = 0; i < data.specimensRead; ++i) {
        specimens.push_back(placeOnCurves(data.shapes[i], curves));
    }
    ConfigurationTable mean(1, data.landmarkCount);
    std::vector<double> scale(specimens.size(), 1.0); // of each superimposed specimen to its own frame
    const auto superimposeFromCurves = [&]() {
        for (int i = 0; i < data.specimensRead; ++i) {
            rebuild(specimens[static_cast<std::size_t>(i)], curves, data.shapes[i]);
            scale[static_cast<std::size_t>(i)] = centroidSize(data.shapes[i], data.dimensionCount);
        }
        result.superimposition = superimposeSpecimens(data, alignment);
        for (int i = 0; i < data.specimensRead; ++i) {
            const double own = scale[static_cast<std::size_t>(i)];
            scale[static_cast<std::size_t>(i)] =
                own > 0.0 ? centroidSize(data.shapes[i], data.dimensionCount) / own : 1.0;
        }
        meanShapeOf(data, mean[0]);
        return procrustesSumOfSquares(data, mean[0]);
    };
    double sumOfSquares = superimposeFromCurves();
    BendingEnergy energy = bendingEnergyOfMean(mean[0], data.dimensionCount);
    result.energyBefore = summedEnergy(data, energy);
    result.settled = false;
    for (result.rounds = 1; result.rounds <= kMostRounds; ++result.rounds) {
        runTasksInParallel(data.specimensRead, threadCount, [&](int i) {
            const auto at = static_cast<std::size_t>(i);
            const std::vector<double> slides =
                semilandmarkSlides(data.shapes[i], mean[0], curves, criterion, energy);
            moveAlongCurves(specimens[at], curves, slides, scale[at]);
        });
        const double before = sumOfSquares;
        sumOfSquares = superimposeFromCurves();
        energy = bendingEnergyOfMean(mean[0], data.dimensionCount);
        if (std::abs(sumOfSquares - before) <= kSlidingSettledShare * before) {
            result.settled = true;
            break;
        }
    }
    result.rounds = std::min(result.rounds, kMostRounds);
    result.energyAfter = summedEnergy(data, energy);
    return result;
}

} // namespace vorlan
