#include "timing/variant_distances.h"

#include "core/fused_square_root.h"
#include "core/table_index.h"
#include "core/widest_vectors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vorlan {

namespace {

// The loops over references and over coordinates below are the searches' hot spots, compiled for
// the widest vectors at hand; every sum keeps its order.

// Adds the distance of one landmark of the category mean (qx, qy[, qz]) to the same landmark of
// every reference's stage mean: the squares summed x, y, then z, as landmarkDistance does.
[[gnu::always_inline]] inline void addLandmarkDistances2dLoop(const double* px, const double* py, double qx,
                                                              double qy, double* distance, int S) {
    for (int r = 0; r < S; ++r) {
        const double dx = qx - px[r];
        const double dy = qy - py[r];
        distance[r] += std::sqrt(dx * dx + dy * dy);
    }
}

[[gnu::always_inline]] inline void addLandmarkDistances3dLoop(const double* px, const double* py,
                                                              const double* pz, double qx, double qy,
                                                              double qz, double* distance, int S) {
    for (int r = 0; r < S; ++r) {
        const double dx = qx - px[r];
        const double dy = qy - py[r];
        const double dz = qz - pz[r];
        distance[r] += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
}

#if defined(__clang__)
// clang takes each version of a function below for a function of its own that nothing calls.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#endif
#if defined(VORLAN_HAS_AVX512_VERSIONS)
// The square roots queue on the one square-root unit while the fused multiply-add units idle: of
// every four vectors of references, one takes its roots there (fusedSquareRoot, the same bits).
// Each reference's sum is the plain loop's, operation for operation.
// The squared distances of one landmark to references r .. r + 7, summed x, y, then z.
template <int kDimensions>
VORLAN_AVX512_VERSION inline __m512d squaredLengths(const double* const* p, const __m512d* q, int r) {
    __m512d sum = _mm512_setzero_pd();
    for (int d = 0; d < kDimensions; ++d) {
        const __m512d difference = _mm512_sub_pd(q[d], _mm512_loadu_pd(p[d] + r));
        const __m512d square = _mm512_mul_pd(difference, difference);
        sum = d == 0 ? square : _mm512_add_pd(sum, square);
    }
    return sum;
}

template <int kDimensions, bool kFused>
VORLAN_AVX512_VERSION inline void addRoots(const double* const* p, const __m512d* q, double* distance,
                                           int r) {
    const __m512d x = squaredLengths<kDimensions>(p, q, r);
    const __m512d root = kFused ? fusedSquareRoot(x) : _mm512_maskz_sqrt_pd(0xFF, x);
    _mm512_storeu_pd(distance + r, _mm512_add_pd(_mm512_loadu_pd(distance + r), root));
}

// Runs over the references 32 at a time, the last of each four vectors fused, then 8 at a time;
// returns where the rest begins.
template <int kDimensions>
VORLAN_AVX512_VERSION inline int addRootsOverReferences(const double* const* p, const double* point,
                                                        double* distance, int S) {
    __m512d q[kDimensions];
    for (int d = 0; d < kDimensions; ++d) {
        q[d] = _mm512_set1_pd(point[d]);
    }
    int r = 0;
    for (; r + 32 <= S; r += 32) {
        addRoots<kDimensions, false>(p, q, distance, r);
        addRoots<kDimensions, false>(p, q, distance, r + 8);
        addRoots<kDimensions, false>(p, q, distance, r + 16);
        addRoots<kDimensions, true>(p, q, distance, r + 24);
    }
    for (; r + 8 <= S; r += 8) {
        addRoots<kDimensions, false>(p, q, distance, r);
    }
    return r;
}

VORLAN_AVX512_VERSION void addLandmarkDistances2d(const double* px, const double* py, double qx, double qy,
                                                  double* distance, int S) {
    const double* p[2] = {px, py};
    const double point[2] = {qx, qy};
    const int r = addRootsOverReferences<2>(p, point, distance, S);
    addLandmarkDistances2dLoop(px + r, py + r, qx, qy, distance + r, S - r);
}

VORLAN_AVX512_VERSION void addLandmarkDistances3d(const double* px, const double* py, const double* pz,
                                                  double qx, double qy, double qz, double* distance, int S) {
    const double* p[3] = {px, py, pz};
    const double point[3] = {qx, qy, qz};
    const int r = addRootsOverReferences<3>(p, point, distance, S);
    addLandmarkDistances3dLoop(px + r, py + r, pz + r, qx, qy, qz, distance + r, S - r);
}

VORLAN_AVX2_VERSION void addLandmarkDistances2d(const double* px, const double* py, double qx, double qy,
                                                double* distance, int S) {
    addLandmarkDistances2dLoop(px, py, qx, qy, distance, S);
}

VORLAN_AVX2_VERSION void addLandmarkDistances3d(const double* px, const double* py, const double* pz,
                                                double qx, double qy, double qz, double* distance, int S) {
    addLandmarkDistances3dLoop(px, py, pz, qx, qy, qz, distance, S);
}

VORLAN_BASE_VERSION
#endif
void addLandmarkDistances2d(const double* px, const double* py, double qx, double qy, double* distance,
                            int S) {
    addLandmarkDistances2dLoop(px, py, qx, qy, distance, S);
}

#if defined(VORLAN_HAS_AVX512_VERSIONS)
VORLAN_BASE_VERSION
#endif
void addLandmarkDistances3d(const double* px, const double* py, const double* pz, double qx, double qy,
                            double qz, double* distance, int S) {
    addLandmarkDistances3dLoop(px, py, pz, qx, qy, qz, distance, S);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// configurationDistance of category c's mean (`mean`) to the stage c mean of references first ..
// first + S - 1, into `distance`.
void categoryDistances(const ReferenceRows& references, const double* mean, int c, int first, int S,
                       std::vector<double>& distance) {
    stageDistances(references, c, mean, first, S, distance);
}

bool boundsNeverDecrease(const CategoryBounds& categories) {
    const std::vector<double>& T = categories.bound;
    for (int c = categories.first; c <= categories.last; ++c) {
        if (!(T[at(c)] <= T[at(c + 1)])) {
            return false;
        }
    }
    return true;
}

// The last category that holds `age`: category c holds the ages above its lower bound (from it, for
// category 0) up to its upper bound.
int scanCategories(const CategoryBounds& categories, double age) {
    const std::vector<double>& T = categories.bound;
    int found = -1;
    for (int c = categories.first; c <= categories.last; ++c) {
        const bool aboveLower = c == 0 ? T[at(c)] <= age : T[at(c)] < age;
        if (aboveLower && age <= T[at(c + 1)]) {
            found = c;
        }
    }
    return found;
}

// The same for every age, over bounds that never decrease. Then only the category below the first
// upper bound at or above an age can hold it (every later one starts at or above the age): the
// number of upper bounds below the age finds it, counted for all ages at once in vectors.
VORLAN_WIDEST_VECTORS void countCategories(const CategoryBounds& categories, const double* ages,
                                           int* category, std::size_t count) {
    const double* T = categories.bound.data();
    for (std::size_t m = 0; m < count; ++m) {
        category[m] = categories.first;
    }
    for (int upper = categories.first + 1; upper <= categories.last + 1; ++upper) {
        const double bound = T[upper];
        for (std::size_t m = 0; m < count; ++m) {
            category[m] += bound < ages[m] ? 1 : 0;
        }
    }
    for (std::size_t m = 0; m < count; ++m) {
        const int c = category[m];
        const bool held = c <= categories.last && (c == 0 ? T[c] <= ages[m] : T[c] < ages[m]);
        category[m] = held ? c : -1;
    }
}

// The configurations of every used category in list order: category c's are members[c * n ..
// c * n + memberCount[c]), n the number of configurations.
void groupMembers(const CategoryBounds& categories, ComparedSpecies& compared) {
    const std::size_t count = compared.ages.size();
    for (int c = categories.first; c <= categories.last; ++c) {
        compared.memberCount[at(c)] = 0;
    }
    compared.members.resize(compared.memberCount.size() * count);
    int* members = compared.members.data();
    int* memberCount = compared.memberCount.data();
    const int* category = compared.category.data();
    for (std::size_t m = 0; m < count; ++m) {
        const int c = category[m];
        if (c >= 0) {
            members[at(c) * count + at(memberCount[c]++)] = static_cast<int>(m);
        }
    }
}

// Eight doubles added lane by lane; the widest vectors at hand carry them.
using EightLanes = double __attribute__((vector_size(64)));

// Sums kChunks x 8 coordinates from `first` over the members, each from 0 in the members' order;
// the sums stay in vector registers while the members are read.
template <int kChunks>
[[gnu::always_inline]] inline void sumCoordinates(const double* coordinates, const int* members, int count,
                                                  std::size_t width, std::size_t first, double* sum) {
    EightLanes lane[kChunks] = {};
    for (int k = 0; k < count; ++k) {
        const double* shape = coordinates + at(members[k]) * width + first;
        for (int c = 0; c < kChunks; ++c) {
            EightLanes values;
            std::memcpy(&values, shape + 8 * c, sizeof values);
            lane[c] += values;
        }
    }
    std::memcpy(sum + first, lane, sizeof lane);
}

// The sum of the members' configurations, coordinate by coordinate, each sum from 0 in the order of
// the members.
VORLAN_WIDEST_VECTORS void sumMembers(const double* coordinates, const int* members, int count,
                                      std::size_t width, double* sum) {
    std::size_t i = 0;
    for (; i + 64 <= width; i += 64) {
        sumCoordinates<8>(coordinates, members, count, width, i, sum);
    }
    switch ((width - i) / 8) {
    case 7:
        sumCoordinates<7>(coordinates, members, count, width, i, sum);
        break;
    case 6:
        sumCoordinates<6>(coordinates, members, count, width, i, sum);
        break;
    case 5:
        sumCoordinates<5>(coordinates, members, count, width, i, sum);
        break;
    case 4:
        sumCoordinates<4>(coordinates, members, count, width, i, sum);
        break;
    case 3:
        sumCoordinates<3>(coordinates, members, count, width, i, sum);
        break;
    case 2:
        sumCoordinates<2>(coordinates, members, count, width, i, sum);
        break;
    case 1:
        sumCoordinates<1>(coordinates, members, count, width, i, sum);
        break;
    default:
        break;
    }
    for (i += (width - i) / 8 * 8; i < width; ++i) {
        double total = 0.0;
        for (int k = 0; k < count; ++k) {
            total += coordinates[at(members[k]) * width + i];
        }
        sum[i] = total;
    }
}

VORLAN_WIDEST_VECTORS void divideSums(double* sum, std::size_t width, int count) {
    for (std::size_t i = 0; i < width; ++i) {
        sum[i] /= count;
    }
}

// Adds one category's distances to the sums of the references whose stage mean is not missing. A
// missing one gets +0 instead, which leaves its sum as it is (sums start at +0 and distances are
// never -0): choosing the bits rather than the sum lets the loop run in vectors.
VORLAN_WIDEST_VECTORS void addHeldDistances(const double* __restrict distance,
                                            const unsigned char* __restrict missing, double* __restrict sum,
                                            int* __restrict taken, int S) {
    for (int r = 0; r < S; ++r) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, distance + r, sizeof bits);
        bits = missing[r] == 0 ? bits : 0;
        double held = 0.0;
        std::memcpy(&held, &bits, sizeof held);
        sum[r] += held;
        taken[r] += missing[r] == 0 ? 1 : 0;
    }
}

void divideByTaken(double* sum, const int* taken, int S) {
    for (int r = 0; r < S; ++r) {
        sum[r] = taken[r] == 0 ? kInvalidVariant : sum[r] / taken[r];
    }
}

} // namespace

void stageDistances(const ReferenceRows& references, int stage, const double* shape, int first, int count,
                    std::vector<double>& distance) {
    const int L = references.landmarkCount;
    const int D = references.dimensionCount;
    distance.assign(at(count), 0.0);
    for (int l = 0; l < L; ++l) {
        const double* q = shape + at(l * D);
        if (D == 3) {
            addLandmarkDistances3d(references.row(stage, l, 0) + first, references.row(stage, l, 1) + first,
                                   references.row(stage, l, 2) + first, q[0], q[1], q[2], distance.data(),
                                   count);
        } else {
            addLandmarkDistances2d(references.row(stage, l, 0) + first, references.row(stage, l, 1) + first,
                                   q[0], q[1], distance.data(), count);
        }
    }
}

std::size_t ReferenceRows::rowIndex(int stage, int landmark, int coordinate) const {
    return ((at(stage) * at(landmarkCount) + at(landmark)) * at(dimensionCount) + at(coordinate)) *
           at(speciesCount);
}

ReferenceRows arrangeReferenceRows(const ConfigurationTable& means, int speciesCount, int stageCount,
                                   int dimensionCount) {
    ReferenceRows rows;
    rows.speciesCount = speciesCount;
    rows.stageCount = stageCount;
    rows.landmarkCount = means.landmarkCount();
    rows.dimensionCount = dimensionCount;
    const int L = rows.landmarkCount;
    rows.values.assign(at(speciesCount) * at(stageCount) * at(L) * at(dimensionCount), 0.0);
    rows.missing.assign(at(speciesCount) * at(stageCount), 0);
    for (int r = 0; r < speciesCount; ++r) {
        for (int k = 0; k < stageCount; ++k) {
            const ConstConfiguration mean = means[r * stageCount + k];
            rows.missing[at(k) * at(speciesCount) + at(r)] = isMissing(mean) ? 1 : 0;
            for (int l = 0; l < L; ++l) {
                const Landmark& point = mean[at(l)];
                const double coordinates[3] = {point.x, point.y, point.z};
                for (int d = 0; d < dimensionCount; ++d) {
                    rows.values[rows.row(k, l, d) - rows.values.data() + at(r)] = coordinates[d];
                }
            }
        }
    }
    return rows;
}

void loadComparedSpecies(const Species& species, const Dataset& data, int stageCount,
                         ComparedSpecies& compared) {
    const int L = data.landmarkCount;
    const int D = data.dimensionCount;
    const std::size_t count = species.specimenIndex.size();
    compared.landmarkCount = L;
    compared.dimensionCount = D;
    compared.coordinates.resize(count * at(L) * at(D));
    compared.ages.resize(count);
    compared.category.resize(count);
    compared.means.resize(at(stageCount) * at(L) * at(D));
    compared.memberCount.resize(at(stageCount));
    double* out = compared.coordinates.data();
    for (std::size_t m = 0; m < count; ++m) {
        const int index = species.specimenIndex[m];
        compared.ages[m] = data.specimens[at(index)].age;
        out = copyCoordinates(data.shapes[index], D, out);
    }
}

bool computeComparedMeans(const CategoryBounds& categories, ComparedSpecies& compared) {
    const std::size_t width = at(compared.landmarkCount) * at(compared.dimensionCount);
    // The category of every configuration, as assignCategories gives it.
    if (boundsNeverDecrease(categories)) {
        countCategories(categories, compared.ages.data(), compared.category.data(), compared.ages.size());
    } else {
        for (std::size_t m = 0; m < compared.ages.size(); ++m) {
            compared.category[m] = scanCategories(categories, compared.ages[m]);
        }
    }
    groupMembers(categories, compared);
    for (int c = categories.first; c <= categories.last; ++c) {
        if (compared.memberCount[at(c)] == 0) {
            return false;
        }
    }
    // Sums in list order, then one division per coordinate, as computeCategoryMeans does.
    for (int c = categories.first; c <= categories.last; ++c) {
        const int count = compared.memberCount[at(c)];
        sumMembers(compared.coordinates.data(), compared.members.data() + at(c) * compared.ages.size(), count,
                   width, compared.means.data() + at(c) * width);
        divideSums(compared.means.data() + at(c) * width, width, count);
    }
    return true;
}

void distancesToReferences(const CategoryBounds& categories, const ReferenceRows& references,
                           ComparedSpecies& compared, bool endpointsOnly, std::vector<double>& distances) {
    distancesToReferences(categories, references, compared, endpointsOnly, 0, references.speciesCount,
                          distances);
}

void distancesToReferences(const CategoryBounds& categories, const ReferenceRows& references,
                           ComparedSpecies& compared, bool endpointsOnly, int first, int S,
                           std::vector<double>& distances) {
    const std::size_t width = at(compared.landmarkCount) * at(compared.dimensionCount);
    distancesFromMeans(categories, compared.means.data() + at(categories.first) * width, references, compared,
                       endpointsOnly, first, S, distances);
}

void distancesFromMeans(const CategoryBounds& categories, const double* means,
                        const ReferenceRows& references, ComparedSpecies& compared, bool endpointsOnly,
                        int first, int S, std::vector<double>& distances) {
    const std::size_t width = at(references.landmarkCount) * at(references.dimensionCount);
    auto meanOf = [&](int c) { return means + at(c - categories.first) * width; };
    if (endpointsOnly) {
        categoryDistances(references, meanOf(categories.first), categories.first, first, S, distances);
        categoryDistances(references, meanOf(categories.last), categories.last, first, S, compared.distance);
        for (int r = 0; r < S; ++r) {
            distances[at(r)] = (distances[at(r)] + compared.distance[at(r)]) * 0.5;
        }
        return;
    }
    std::vector<double>& sum = distances;
    sum.assign(at(S), 0.0);
    std::vector<int>& taken = compared.compared;
    taken.assign(at(S), 0);
    for (int c = categories.first; c <= categories.last; ++c) {
        // A mean whose first x holds the marker counts as missing, as isMissing has it.
        if (*meanOf(c) == kMissingConfiguration) {
            continue;
        }
        categoryDistances(references, meanOf(c), c, first, S, compared.distance);
        addHeldDistances(compared.distance.data(),
                         references.missing.data() + at(c) * at(references.speciesCount) + at(first),
                         sum.data(), taken.data(), S);
    }
    divideByTaken(sum.data(), taken.data(), S);
}

} // namespace vorlan
