/*
 * Fits the specimens to one another by working on data.shapes in place. superimposeSpecimens
 * centres (and for shape scales) the specimens, brings forms to a common working scale, then
 * alternates between rotating them onto a reference and taking their mean as the next reference.
 * Centring has to come first, because lengths, scalings and rotations are all taken about the
 * origin. measurePlacementSpread is separate: it reads the coordinates as they stand and changes
 * nothing.
 */
#include "shapes/superimposition.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "shapes/optimal_rotation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace vorlan {

// Needs at least one landmark: an empty configuration gives 0/0, a NaN in every coordinate.
Landmark centroidOf(ConstConfiguration configuration) {
    Landmark sum;
    for (const Landmark& point : configuration) {
        sum.x += point.x;
        sum.y += point.y;
        sum.z += point.z;
    }
    const double count = static_cast<double>(configuration.size());
    return {sum.x / count, sum.y / count, sum.z / count};
}

namespace {

// The mean settles when it moves by less than this share of its own size in one iteration;
// rotations are exact to rounding, so it gets there in a few iterations on real data.
constexpr double kSettledShare = 1e-12;
// Reaching this cap is not an error: the shapes keep their last rotation and the result says
// converged = false.
constexpr int kMostIterations = 1000;

// Measured from the origin, so it equals the squared centroid size only for a configuration
// already centred.
double squaredLength(ConstConfiguration configuration) {
    double sum = 0.0;
    for (const Landmark& point : configuration) {
        sum += point.x * point.x + point.y * point.y + point.z * point.z;
    }
    return sum;
}

// Runs over a's landmarks, so b must have at least as many.
double squaredDistance(ConstConfiguration a, ConstConfiguration b) {
    double sum = 0.0;
    for (std::size_t l = 0; l < a.size(); ++l) {
        const double dx = a[l].x - b[l].x;
        const double dy = a[l].y - b[l].y;
        const double dz = a[l].z - b[l].z;
        sum += dx * dx + dy * dy + dz * dz;
    }
    return sum;
}

void scaleConfiguration(Configuration configuration, double factor) {
    for (Landmark& point : configuration) {
        point.x *= factor;
        point.y *= factor;
        point.z *= factor;
    }
}

void centre(Configuration configuration) {
    const Landmark centroid = centroidOf(configuration);
    for (Landmark& point : configuration) {
        point.x -= centroid.x;
        point.y -= centroid.y;
        point.z -= centroid.z;
    }
}

// `record` indexes data.specimens in step with data.shapes; the message shows the specimen's own
// number and species instead.
[[noreturn]] void refuse(const Dataset& data, int record, const char* problem) {
    const Specimen& specimen = data.specimens[static_cast<std::size_t>(record)];
    throw RunError(formatText("\nError. Specimen %i (%s) %s", specimen.specimenNumber,
                              specimen.speciesName.c_str(), problem));
}

// Centres every specimen and, for shape, scales it to unit centroid size. Returns the largest
// centroid size.
double centreAndScale(Dataset& data, Alignment alignment) {
    double largest = 0.0;
    for (int i = 0; i < data.specimensRead; ++i) {
        Configuration shape = data.shapes[i];
        centre(shape);
        // Having been centred, the shape's length about the origin is its centroid size.
        const double size = std::sqrt(squaredLength(shape));
        // Coordinates near 1e200 square past the range of a double and give infinity. Left
        // unchecked, 1 / size would be 0 and collapse the shape onto the origin.
        if (!std::isfinite(size)) {
            refuse(data, i, "has coordinates too large to superimpose");
        }
        if (alignment == Alignment::Shape) {
            // Tested for shape only, where the size is a divisor; a form of size 0 goes through
            // unscaled.
            if (size == 0.0) {
                refuse(data, i,
                       "has all its landmarks at one point: it has no shape to scale to unit centroid size "
                       "(--align shape)");
            }
            scaleConfiguration(shape, 1.0 / size);
        }
        largest = std::max(largest, size);
    }
    return largest;
}

// The mean of the specimens, the reference of the next iteration; a mean shape is scaled to unit
// centroid size, as its specimens are.
void computeMean(const Dataset& data, Alignment alignment, Configuration mean) {
    // The specimens are added onto the buffer, which from the second iteration on still holds the
    // previous mean.
    std::fill(mean.begin(), mean.end(), Landmark{});
    for (int i = 0; i < data.specimensRead; ++i) {
        addConfiguration(data.shapes[i], mean);
    }
    scaleConfiguration(mean, 1.0 / data.specimensRead);
    if (alignment == Alignment::Shape) {
        const double size = std::sqrt(squaredLength(mean));
        // Averaging unit shapes that differ gives a length below 1, hence the rescaling; shapes
        // that cancel out to length 0 are left alone rather than divided by 0.
        if (size > 0.0) {
            scaleConfiguration(mean, 1.0 / size);
        }
    }
}

// Needs at least one specimen, since the first serves as the starting reference. Within an
// iteration all specimens turn onto the same reference, so their order does not affect the
// rotations.
SuperimpositionResult rotateOntoSettledMean(Dataset& data, Alignment alignment) {
    const int D = data.dimensionCount;
    ConfigurationTable reference(2, data.landmarkCount); // the reference, then the new mean
    copyConfiguration(data.shapes[0], reference[0], 3);
    SuperimpositionResult result;
    for (result.iterations = 1; result.iterations <= kMostIterations; ++result.iterations) {
        for (int i = 0; i < data.specimensRead; ++i) {
            const Rotation rotation = optimalRotation(data.shapes[i], reference[0], D);
            rotateConfiguration(data.shapes[i], rotation, D);
        }
        computeMean(data, alignment, reference[1]);
        // Must be measured before the new mean is copied over the old reference below.
        const double moved = squaredDistance(reference[0], reference[1]);
        const double size = squaredLength(reference[1]);
        copyConfiguration(reference[1], reference[0], 3);
        // Both sides are squared lengths, so the share is squared too: a mean of unit size settles
        // once it moves by at most 1e-12. With <=, a mean of size 0 that did not move settles as
        // well.
        if (moved <= kSettledShare * kSettledShare * size) {
            return result;
        }
    }
    // The loop leaves the counter one past the cap, at 1001.
    result.iterations = kMostIterations;
    result.converged = false;
    return result;
}

} // namespace

// With no alignment or no specimens the coordinates stay untouched and the result reports 0
// iterations, converged.
SuperimpositionResult superimposeSpecimens(Dataset& data, Alignment alignment) {
    if (alignment == Alignment::None || data.specimensRead == 0) {
        return {};
    }
    const double largestSize = centreAndScale(data, alignment);
    // Forms are worked on at a common scale near 1, a power of two so that scaling back is exact:
    // the sums of products of huge or tiny coordinates neither overflow nor lose digits.
    int exponent = 0;
    // frexp gives the exponent that puts the largest size in [0.5, 1): 300 is 0.586 * 2^9, so
    // every form is multiplied by 1/512. One factor for all keeps their relative sizes. A largest
    // size of 0 needs no scaling.
    if (alignment == Alignment::Form && largestSize > 0.0) {
        (void)std::frexp(largestSize, &exponent);
        for (int i = 0; i < data.specimensRead; ++i) {
            scaleConfiguration(data.shapes[i], std::ldexp(1.0, -exponent));
        }
    }
    const SuperimpositionResult result = rotateOntoSettledMean(data, alignment);
    // The exponent is 0 for shapes, and for forms whose largest size already lay in [0.5, 1).
    if (exponent != 0) {
        for (int i = 0; i < data.specimensRead; ++i) {
            scaleConfiguration(data.shapes[i], std::ldexp(1.0, exponent));
        }
    }
    return result;
}

// Subtracts the centroid itself, so the configuration need not be centred beforehand.
double centroidSize(ConstConfiguration configuration, int dimensionCount) {
    const Landmark centroid = centroidOf(configuration);
    double sum = 0.0;
    for (const Landmark& point : configuration) {
        const double dx = point.x - centroid.x;
        const double dy = point.y - centroid.y;
        const double dz = dimensionCount == 3 ? point.z - centroid.z : 0.0;
        sum += dx * dx + dy * dy + dz * dz;
    }
    return std::sqrt(sum);
}

const char* alignmentDescription(Alignment alignment) {
    switch (alignment) {
    case Alignment::Shape:
        return "generalised Procrustes superimposition to unit centroid size (--align shape)";
    case Alignment::Form:
        return "generalised Procrustes superimposition with size kept (--align form)";
    // Leaves the switch for the final return, so every path yields a text.
    case Alignment::None:
        break;
    }
    return "none: coordinates as read";
}

// Takes two passes, because the offsets can be measured only once the mean centroid is complete.
// Without specimens or landmarks the defaults come back, with farthestSpecimen -1.
PlacementSpread measurePlacementSpread(const Dataset& data) {
    PlacementSpread spread;
    const int count = data.specimensRead;
    if (count == 0 || data.landmarkCount == 0) {
        return spread;
    }
    std::vector<Landmark> centroids;
    std::vector<double> radii;
    Landmark meanCentroid;
    // Seeded from the first specimen, since the default 0 would win every minimum.
    spread.smallestSize = centroidSize(data.shapes[0], data.dimensionCount);
    for (int i = 0; i < count; ++i) {
        const Landmark centroid = centroidOf(data.shapes[i]);
        centroids.push_back(centroid);
        meanCentroid.x += centroid.x / count;
        meanCentroid.y += centroid.y / count;
        meanCentroid.z += centroid.z / count;
        const double size = centroidSize(data.shapes[i], data.dimensionCount);
        // Centroid size is the root of a sum over landmarks, so dividing by the root of their
        // count gives the root mean square: size 10 with 25 landmarks is a radius of 2.
        radii.push_back(size / std::sqrt(static_cast<double>(data.landmarkCount)));
        spread.smallestSize = std::min(spread.smallestSize, size);
        spread.largestSize = std::max(spread.largestSize, size);
    }
    for (int i = 0; i < count; ++i) {
        const Landmark& c = centroids[static_cast<std::size_t>(i)];
        const double offset = std::sqrt((c.x - meanCentroid.x) * (c.x - meanCentroid.x) +
                                        (c.y - meanCentroid.y) * (c.y - meanCentroid.y) +
                                        (c.z - meanCentroid.z) * (c.z - meanCentroid.z));
        // The strict comparison keeps the first of equally distant specimens, and leaves
        // farthestSpecimen at -1 when all centroids coincide.
        if (offset > spread.largestCentroidOffset) {
            spread.largestCentroidOffset = offset;
            spread.farthestSpecimen = i;
        }
    }
    // For an even count this is the upper of the two middle values: of 1, 2, 3, 4 it takes 3.
    // nth_element reorders radii, so afterwards they no longer match the records.
    const auto middle = radii.begin() + static_cast<std::ptrdiff_t>(radii.size() / 2);
    std::nth_element(radii.begin(), middle, radii.end());
    spread.medianRadius = *middle;
    // With a median radius of 2, an offset of 0.3 counts as spread and one of 0.1 does not.
    spread.centroidsSpread = spread.largestCentroidOffset > 0.1 * spread.medianRadius;
    spread.sizesSpread = spread.largestSize > 2.0 * spread.smallestSize;
    return spread;
}

} // namespace vorlan
