// The searches' first pass in single precision. When a search keeps only the cheapest variant of
// each kind per pair, every distance is first taken in floats, sixteen references at a time, with a
// bound on how far it can lie from the distance in doubles; only the variants whose bounds leave
// them a chance of being the cheapest of their kind (or tied with it) are then measured in doubles,
// operation for operation as the full search measures them, so the records come out the same to
// the bit.
#pragma once

#include "timing/variant_distances.h"

#include <cstddef>
#include <vector>

namespace vorlan {

// Coordinates of at most this magnitude and step penalties from 0 to this keep every distance,
// every cost and every float finite; beyond it a pair is measured in doubles only.
inline constexpr double kLargestFilteredValue = 1e15;

// Marks a float distance of a variant that cannot be built or of categories that compare nothing.
inline constexpr float kUnmeasuredDistance = -1.0f;

// Where a value lies before its rounding to float: the largest magnitude among the values that
// floats do not hold exactly (the others round without error), and whether every value is finite
// and at most kLargestFilteredValue.
struct RoundingReach {
    double largestRounded = 0.0;
    bool ordinary = true;
};

// A double rounded to float, or 0 beyond kLargestFilteredValue or not a number: such values never
// reach a float distance that is read (their pairs are measured in doubles only), and a double
// beyond the range of floats has no float to convert to.
inline float toFilteredFloat(double value) {
    return value >= -kLargestFilteredValue && value <= kLargestFilteredValue ? static_cast<float>(value)
                                                                             : 0.0f;
}

// How far the rounding of `count` doubles to floats reaches.
RoundingReach roundingReach(const double* values, std::size_t count);

// ReferenceRows in floats, each row followed by 16 spare floats so that a block of 16 references
// can always be read whole; with the missing flags padded alike, and per reference the reach of
// the rounding of all its coordinates.
struct FloatReferenceRows {
    int speciesCount = 0;
    int rowLength = 0;                  // S + 16
    std::vector<float> values;          // [((k * L + l) * D + d) * rowLength + r]
    std::vector<unsigned char> missing; // [k * rowLength + r]
    std::vector<RoundingReach> reach;   // [r]
};

FloatReferenceRows floatReferenceRows(const ReferenceRows& references);

// The float distances of one compared species under one variant (category means `means` of
// categories first .. last, one after another, each coordinate rounded to float as it is read) to
// references referenceFirst .. referenceFirst + count - 1, into `out`:
// kUnmeasuredDistance where no category is compared. The categories and references taken, and
// the endpoints rule, are those of distancesFromMeans.
void floatDistances(const FloatReferenceRows& rows, int landmarkCount, int dimensionCount, int first,
                    int last, const double* means, bool endpointsOnly, int referenceFirst, int count,
                    float* out);

// The category means of one block of compared species under every variant, in floats and turned
// round so that each coordinate of each category lies together for all the species of the block:
// category c of variant v is row firstRow[v] + c - first, and coordinate w of that row holds the
// species' values from values[(row * W + w) * stride] on. Per row a flag for each species that
// builds the variant and whose mean of that category is not missing; per variant a flag for each
// species that builds it. The species beyond the block up to the stride build nothing.
struct TurnedMeans {
    int speciesCount = 0;
    int stride = 0;                      // the species rounded up to 16
    int width = 0;                       // W = L x D
    std::vector<int> firstRow;           // per variant
    std::vector<float> values;           // [(row * W + w) * stride + x]
    std::vector<unsigned char> compared; // [row * stride + x]
    std::vector<unsigned char> built;    // [v * stride + x]
};

// floatDistances the other way round: the block's species 0 .. count - 1 under variant `variant`
// (categories first .. last) against the stage means of up to eight references at once, into
// out[g][x] for references[g]: kUnmeasuredDistance where a species cannot build the variant or no
// category is compared. Each coordinate of the block is read once for all the references.
void floatDistancesToReferences(const FloatReferenceRows& rows, int landmarkCount, int dimensionCount,
                                const TurnedMeans& means, int variant, int first, int last,
                                bool endpointsOnly, const int* references, int referenceCount, int count,
                                float* const* out);

// How far the float distance of a cell can lie from its distance in doubles: the double distance
// lies in [max(0, f (1 - relative) - b), (f + b) (1 + relative)] for float distance f, where
// b = perMagnitude * M + floor and M is the largest magnitude of a coordinate the cell rounds.
struct FloatDistanceBound {
    double relative = 0.0;
    double perMagnitude = 0.0;
    double floor = 0.0;
};

FloatDistanceBound floatDistanceBound(int landmarkCount, int stageCount, int dimensionCount);

struct DistanceInterval {
    double low = 0.0;
    double high = 0.0;
};

DistanceInterval distanceInterval(float distance, double largestRounded, const FloatDistanceBound& bound);

// One distance to measure in doubles: reference `reference`'s stage means against the category
// means of a compared species under a variant (categories first .. last one after another from
// `means`), into `*out`.
struct ExactCell {
    int reference = 0;
    const double* means = nullptr;
    double* out = nullptr;
};

// The reference rows turned round: each reference's stage means one after another, K x L x D
// coordinates ([(r * K + k) * L * D + l * D + d]), so that one reference's coordinates lie together.
std::vector<double> referenceSlices(const ReferenceRows& references);

// distancesFromMeans for each cell, all of the same variant (categories first .. last), eight at a
// time: the same operations in the same order, so the same bits. `slices` are the references'
// referenceSlices.
void exactDistances(const ReferenceRows& references, const std::vector<double>& slices, int first, int last,
                    bool endpointsOnly, const ExactCell* cells, std::size_t count);

} // namespace vorlan
