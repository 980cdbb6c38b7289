#include "timing/variant_filter.h"

#include "core/table_index.h"
#include "core/widest_vectors.h"
#include "data/configuration.h"
#include "timing/timing_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(VORLAN_HAS_AVX512_VERSIONS)
#include <immintrin.h>
#endif

namespace vorlan {

namespace {

constexpr int kFloatLanes = 16;
constexpr int kExactLanes = 8;

// Sixteen references' float distances: per category the landmark roots summed in floats from 0,
// then the category sums of the references whose stage mean is not missing, in floats.
template <int kDimensions>
[[gnu::always_inline]] inline void addFloatRoots(const float* p, std::size_t stride, const double* point,
                                                 float* sum) {
    const float* px = p;
    const float* py = p + stride;
    float q[kDimensions];
    for (int d = 0; d < kDimensions; ++d) {
        q[d] = toFilteredFloat(point[d]);
    }
    for (int i = 0; i < kFloatLanes; ++i) {
        const float dx = q[0] - px[i];
        const float dy = q[1] - py[i];
        float square = dx * dx + dy * dy;
        if constexpr (kDimensions == 3) {
            const float dz = q[2] - p[2 * stride + at(i)];
            square += dz * dz;
        }
        sum[i] += std::sqrt(square);
    }
}

template <int kDimensions>
[[gnu::always_inline]] inline void floatChunk(const FloatReferenceRows& rows, int L, int first, int last,
                                              const double* means, bool endpointsOnly, int reference,
                                              float* result) {
    const std::size_t width = at(L) * kDimensions;
    const std::size_t stride = at(rows.rowLength);
    float total[kFloatLanes] = {};
    float ends[2][kFloatLanes] = {};
    int taken[kFloatLanes] = {};
    for (int c = first; c <= last; ++c) {
        if (endpointsOnly ? c != first && c != last : means[at(c - first) * width] == kMissingConfiguration) {
            continue;
        }
        float sum[kFloatLanes] = {};
        const double* q = means + at(c - first) * width;
        for (int l = 0; l < L; ++l) {
            const float* p = rows.values.data() + (at(c * L + l) * kDimensions) * stride + at(reference);
            addFloatRoots<kDimensions>(p, stride, q + at(l) * kDimensions, sum);
        }
        if (endpointsOnly) {
            std::copy(sum, sum + kFloatLanes, ends[c == first ? 0 : 1]);
            if (c == last) {
                std::copy(sum, sum + kFloatLanes, ends[1]);
            }
            continue;
        }
        const unsigned char* missing = rows.missing.data() + at(c) * stride + at(reference);
        for (int i = 0; i < kFloatLanes; ++i) {
            total[i] += missing[i] == 0 ? sum[i] : 0.0f;
            taken[i] += missing[i] == 0 ? 1 : 0;
        }
    }
    for (int i = 0; i < kFloatLanes; ++i) {
        result[i] = endpointsOnly   ? (ends[0][i] + ends[1][i]) * 0.5f
                    : taken[i] == 0 ? kUnmeasuredDistance
                                    : total[i] / static_cast<float>(taken[i]);
    }
}

[[gnu::always_inline]] inline void floatChunksOfLanes(const FloatReferenceRows& rows, int L, int D, int first,
                                                      int last, const double* means, bool endpointsOnly,
                                                      int referenceFirst, int count, float* out) {
    float result[kFloatLanes];
    for (int r = 0; r < count; r += kFloatLanes) {
        if (D == 3) {
            floatChunk<3>(rows, L, first, last, means, endpointsOnly, referenceFirst + r, result);
        } else {
            floatChunk<2>(rows, L, first, last, means, endpointsOnly, referenceFirst + r, result);
        }
        std::copy_n(result, std::min(kFloatLanes, count - r), out + r);
    }
}

#if defined(__clang__)
// clang takes each version of a function below for a function of its own that nothing calls.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#endif
#if defined(VORLAN_HAS_AVX512_VERSIONS)
// floatChunk in AVX-512 intrinsics: the compiler takes the plain loop in halves of eight lanes.
template <int kDimensions>
VORLAN_AVX512_VERSION inline void floatChunkInVectors(const FloatReferenceRows& rows, int L, int first,
                                                      int last, const double* means, bool endpointsOnly,
                                                      int reference, float* result) {
    const std::size_t width = at(L) * kDimensions;
    const std::size_t stride = at(rows.rowLength);
    __m512 total = _mm512_setzero_ps();
    __m512 ends[2] = {_mm512_setzero_ps(), _mm512_setzero_ps()};
    __m512i taken = _mm512_setzero_si512();
    for (int c = first; c <= last; ++c) {
        if (endpointsOnly ? c != first && c != last : means[at(c - first) * width] == kMissingConfiguration) {
            continue;
        }
        __m512 sum = _mm512_setzero_ps();
        const double* q = means + at(c - first) * width;
        const float* p = rows.values.data() + at(c * L) * kDimensions * stride + at(reference);
        for (int l = 0; l < L; ++l, q += kDimensions, p += kDimensions * stride) {
            __m512 square = _mm512_setzero_ps();
            for (int d = 0; d < kDimensions; ++d) {
                const __m512 difference =
                    _mm512_sub_ps(_mm512_set1_ps(toFilteredFloat(q[d])), _mm512_loadu_ps(p + at(d) * stride));
                const __m512 product = _mm512_mul_ps(difference, difference);
                square = d == 0 ? product : _mm512_add_ps(square, product);
            }
            sum = _mm512_add_ps(sum, _mm512_maskz_sqrt_ps(0xFFFF, square));
        }
        if (endpointsOnly) {
            ends[c == first ? 0 : 1] = sum;
            if (c == last) {
                ends[1] = sum;
            }
            continue;
        }
        const __m128i flags = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(rows.missing.data() + at(c) * stride + at(reference)));
        const __mmask16 compared =
            _mm512_cmpeq_epi32_mask(_mm512_maskz_cvtepu8_epi32(0xFFFF, flags), _mm512_setzero_si512());
        total = _mm512_mask_add_ps(total, compared, total, sum);
        taken = _mm512_mask_add_epi32(taken, compared, taken, _mm512_set1_epi32(1));
    }
    if (endpointsOnly) {
        _mm512_storeu_ps(result, _mm512_mul_ps(_mm512_add_ps(ends[0], ends[1]), _mm512_set1_ps(0.5f)));
        return;
    }
    const __mmask16 none = _mm512_cmpeq_epi32_mask(taken, _mm512_setzero_si512());
    const __m512 mean = _mm512_div_ps(total, _mm512_maskz_cvtepi32_ps(0xFFFF, taken));
    _mm512_storeu_ps(result, _mm512_mask_blend_ps(none, mean, _mm512_set1_ps(kUnmeasuredDistance)));
}

VORLAN_AVX512_VERSION void floatChunks(const FloatReferenceRows& rows, int L, int D, int first, int last,
                                       const double* means, bool endpointsOnly, int referenceFirst, int count,
                                       float* out) {
    alignas(64) float result[kFloatLanes];
    for (int r = 0; r < count; r += kFloatLanes) {
        if (D == 3) {
            floatChunkInVectors<3>(rows, L, first, last, means, endpointsOnly, referenceFirst + r, result);
        } else {
            floatChunkInVectors<2>(rows, L, first, last, means, endpointsOnly, referenceFirst + r, result);
        }
        std::copy_n(result, std::min(kFloatLanes, count - r), out + r);
    }
}

VORLAN_AVX2_VERSION void floatChunks(const FloatReferenceRows& rows, int L, int D, int first, int last,
                                     const double* means, bool endpointsOnly, int referenceFirst, int count,
                                     float* out) {
    floatChunksOfLanes(rows, L, D, first, last, means, endpointsOnly, referenceFirst, count, out);
}

VORLAN_BASE_VERSION
#endif
void floatChunks(const FloatReferenceRows& rows, int L, int D, int first, int last, const double* means,
                 bool endpointsOnly, int referenceFirst, int count, float* out) {
    floatChunksOfLanes(rows, L, D, first, last, means, endpointsOnly, referenceFirst, count, out);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// Sixteen species of a turned block against one reference, as floatChunk takes each.
template <int kDimensions>
[[gnu::always_inline]] inline void
turnedChunkOfLanes(const FloatReferenceRows& rows, int L, const TurnedMeans& means, int variant, int first,
                   int last, bool endpointsOnly, int reference, int species, float* result) {
    const std::size_t width = at(L) * kDimensions;
    const std::size_t stride = at(means.stride);
    const std::size_t rowLength = at(rows.rowLength);
    float total[kFloatLanes] = {};
    float ends[2][kFloatLanes] = {};
    int taken[kFloatLanes] = {};
    for (int c = first; c <= last; ++c) {
        if (endpointsOnly ? c != first && c != last : rows.missing[at(c) * rowLength + at(reference)] != 0) {
            continue;
        }
        const std::size_t row = at(means.firstRow[at(variant)] + c - first);
        float sum[kFloatLanes] = {};
        for (int l = 0; l < L; ++l) {
            float p[kDimensions];
            for (int d = 0; d < kDimensions; ++d) {
                p[d] = rows.values[(at(c * L + l) * kDimensions + at(d)) * rowLength + at(reference)];
            }
            const float* q = means.values.data() + (row * width + at(l) * kDimensions) * stride + at(species);
            for (int i = 0; i < kFloatLanes; ++i) {
                const float dx = q[i] - p[0];
                const float dy = q[stride + at(i)] - p[1];
                float square = dx * dx + dy * dy;
                if constexpr (kDimensions == 3) {
                    const float dz = q[2 * stride + at(i)] - p[2];
                    square += dz * dz;
                }
                sum[i] += std::sqrt(square);
            }
        }
        if (endpointsOnly) {
            std::copy(sum, sum + kFloatLanes, ends[c == first ? 0 : 1]);
            if (c == last) {
                std::copy(sum, sum + kFloatLanes, ends[1]);
            }
            continue;
        }
        const unsigned char* compared = means.compared.data() + row * stride + at(species);
        for (int i = 0; i < kFloatLanes; ++i) {
            total[i] += compared[i] != 0 ? sum[i] : 0.0f;
            taken[i] += compared[i] != 0 ? 1 : 0;
        }
    }
    const unsigned char* built = means.built.data() + at(variant) * stride + at(species);
    for (int i = 0; i < kFloatLanes; ++i) {
        result[i] = built[i] == 0   ? kUnmeasuredDistance
                    : endpointsOnly ? (ends[0][i] + ends[1][i]) * 0.5f
                    : taken[i] == 0 ? kUnmeasuredDistance
                                    : total[i] / static_cast<float>(taken[i]);
    }
}

[[gnu::always_inline]] inline void turnedChunksOfLanes(const FloatReferenceRows& rows, int L, int D,
                                                       const TurnedMeans& means, int variant, int first,
                                                       int last, bool endpointsOnly, int reference, int count,
                                                       float* out) {
    float result[kFloatLanes];
    for (int x = 0; x < count; x += kFloatLanes) {
        if (D == 3) {
            turnedChunkOfLanes<3>(rows, L, means, variant, first, last, endpointsOnly, reference, x, result);
        } else {
            turnedChunkOfLanes<2>(rows, L, means, variant, first, last, endpointsOnly, reference, x, result);
        }
        std::copy_n(result, std::min(kFloatLanes, count - x), out + x);
    }
}

#if defined(__clang__)
// clang takes each version of a function below for a function of its own that nothing calls.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#endif
#if defined(VORLAN_HAS_AVX512_VERSIONS)
// Eight references at once against sixteen species of a turned block: each coordinate of the
// species is read once for the eight. A reference's missing stage mean leaves its sums as they
// are, as in turnedChunkOfLanes.
template <int kDimensions>
VORLAN_AVX512_VERSION inline void
turnedChunkOfEight(const FloatReferenceRows& rows, int L, const TurnedMeans& means, int variant, int first,
                   int last, bool endpointsOnly, const int* reference, int species, float* const* result) {
    constexpr int kReferences = 8;
    const std::size_t width = at(L) * kDimensions;
    const std::size_t stride = at(means.stride);
    const std::size_t rowLength = at(rows.rowLength);
    __m512 total[kReferences];
    __m512 ends[2][kReferences];
    __m512i taken[kReferences];
    for (int g = 0; g < kReferences; ++g) {
        total[g] = _mm512_setzero_ps();
        ends[0][g] = _mm512_setzero_ps();
        ends[1][g] = _mm512_setzero_ps();
        taken[g] = _mm512_setzero_si512();
    }
    for (int c = first; c <= last; ++c) {
        if (endpointsOnly && c != first && c != last) {
            continue;
        }
        const std::size_t row = at(means.firstRow[at(variant)] + c - first);
        const float* p = rows.values.data() + at(c * L) * kDimensions * rowLength;
        const float* q = means.values.data() + row * width * stride + at(species);
        __m512 sum[kReferences];
        for (int g = 0; g < kReferences; ++g) {
            sum[g] = _mm512_setzero_ps();
        }
        for (int l = 0; l < L; ++l, p += kDimensions * rowLength, q += kDimensions * stride) {
            __m512 coordinate[kDimensions];
            for (int d = 0; d < kDimensions; ++d) {
                coordinate[d] = _mm512_loadu_ps(q + at(d) * stride);
            }
            for (int g = 0; g < kReferences; ++g) {
                __m512 square = _mm512_setzero_ps();
                for (int d = 0; d < kDimensions; ++d) {
                    const __m512 difference =
                        _mm512_sub_ps(coordinate[d], _mm512_set1_ps(p[at(d) * rowLength + at(reference[g])]));
                    const __m512 product = _mm512_mul_ps(difference, difference);
                    square = d == 0 ? product : _mm512_add_ps(square, product);
                }
                sum[g] = _mm512_add_ps(sum[g], _mm512_maskz_sqrt_ps(0xFFFF, square));
            }
        }
        if (endpointsOnly) {
            for (int g = 0; g < kReferences; ++g) {
                ends[c == first ? 0 : 1][g] = sum[g];
                if (c == last) {
                    ends[1][g] = sum[g];
                }
            }
            continue;
        }
        const __m128i flags = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(means.compared.data() + row * stride + at(species)));
        const __mmask16 compared =
            _mm512_cmpneq_epi32_mask(_mm512_maskz_cvtepu8_epi32(0xFFFF, flags), _mm512_setzero_si512());
        for (int g = 0; g < kReferences; ++g) {
            const __mmask16 held = rows.missing[at(c) * rowLength + at(reference[g])] == 0
                                       ? compared
                                       : static_cast<__mmask16>(0);
            total[g] = _mm512_mask_add_ps(total[g], held, total[g], sum[g]);
            taken[g] = _mm512_mask_add_epi32(taken[g], held, taken[g], _mm512_set1_epi32(1));
        }
    }
    const __m128i builtFlags = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(means.built.data() + at(variant) * stride + at(species)));
    const __mmask16 built =
        _mm512_cmpneq_epi32_mask(_mm512_maskz_cvtepu8_epi32(0xFFFF, builtFlags), _mm512_setzero_si512());
    const __m512 unmeasured = _mm512_set1_ps(kUnmeasuredDistance);
    for (int g = 0; g < kReferences; ++g) {
        __m512 distance;
        if (endpointsOnly) {
            distance = _mm512_mul_ps(_mm512_add_ps(ends[0][g], ends[1][g]), _mm512_set1_ps(0.5f));
        } else {
            const __mmask16 none = _mm512_cmpeq_epi32_mask(taken[g], _mm512_setzero_si512());
            distance = _mm512_mask_blend_ps(
                none, _mm512_div_ps(total[g], _mm512_maskz_cvtepi32_ps(0xFFFF, taken[g])), unmeasured);
        }
        _mm512_storeu_ps(result[g], _mm512_mask_blend_ps(built, unmeasured, distance));
    }
}

VORLAN_AVX512_VERSION void turnedChunksOfEight(const FloatReferenceRows& rows, int L, int D,
                                               const TurnedMeans& means, int variant, int first, int last,
                                               bool endpointsOnly, const int* references, int referenceCount,
                                               int count, float* const* out) {
    // Fewer than eight references repeat the last; their results go to scratch rows.
    int reference[8];
    alignas(64) float scratch[8][kFloatLanes];
    for (int x = 0; x < count; x += kFloatLanes) {
        alignas(64) float result[8][kFloatLanes];
        float* rowsOut[8];
        for (int g = 0; g < 8; ++g) {
            reference[g] = references[std::min(g, referenceCount - 1)];
            rowsOut[g] = g < referenceCount ? result[g] : scratch[g];
        }
        if (D == 3) {
            turnedChunkOfEight<3>(rows, L, means, variant, first, last, endpointsOnly, reference, x, rowsOut);
        } else {
            turnedChunkOfEight<2>(rows, L, means, variant, first, last, endpointsOnly, reference, x, rowsOut);
        }
        for (int g = 0; g < referenceCount; ++g) {
            std::copy_n(result[g], std::min(kFloatLanes, count - x), out[g] + x);
        }
    }
}

VORLAN_AVX2_VERSION void turnedChunksOfEight(const FloatReferenceRows& rows, int L, int D,
                                             const TurnedMeans& means, int variant, int first, int last,
                                             bool endpointsOnly, const int* references, int referenceCount,
                                             int count, float* const* out) {
    for (int g = 0; g < referenceCount; ++g) {
        turnedChunksOfLanes(rows, L, D, means, variant, first, last, endpointsOnly, references[g], count,
                            out[g]);
    }
}

VORLAN_BASE_VERSION
#endif
void turnedChunksOfEight(const FloatReferenceRows& rows, int L, int D, const TurnedMeans& means, int variant,
                         int first, int last, bool endpointsOnly, const int* references, int referenceCount,
                         int count, float* const* out) {
    for (int g = 0; g < referenceCount; ++g) {
        turnedChunksOfLanes(rows, L, D, means, variant, first, last, endpointsOnly, references[g], count,
                            out[g]);
    }
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// Eight cells' distances in doubles, lane by lane exactly as distancesFromMeans takes each: per
// category the landmark roots sqrt((dx dx + dy dy) + dz dz) summed from +0 in landmark order;
// then the category sums added in order from +0 where neither mean is missing (adding +0 where
// one is leaves a sum as it is: sums are never -0), divided by their number; or the mean of the
// first and the last category's distance. The references' stage means are read from `slices`
// (see referenceSlices), each reference's one after another.
template <int kDimensions>
[[gnu::always_inline]] inline void exactChunkOfLanes(const ReferenceRows& references, const double* slices,
                                                     int first, int last, bool endpointsOnly,
                                                     const ExactCell* cells) {
    const int L = references.landmarkCount;
    const int S = references.speciesCount;
    const std::size_t width = at(L) * kDimensions;
    const std::size_t perReference = at(references.stageCount) * width;
    double total[kExactLanes] = {};
    double ends[2][kExactLanes] = {};
    int taken[kExactLanes] = {};
    for (int c = first; c <= last; ++c) {
        if (endpointsOnly && c != first && c != last) {
            continue;
        }
        const std::size_t offset = at(c - first) * width;
        double sum[kExactLanes] = {};
        for (int l = 0; l < L; ++l) {
            double p[kDimensions][kExactLanes];
            double q[kDimensions][kExactLanes];
            for (int d = 0; d < kDimensions; ++d) {
                const double* slice = slices + at(c) * width + at(l) * kDimensions + at(d);
                for (int i = 0; i < kExactLanes; ++i) {
                    p[d][i] = slice[at(cells[i].reference) * perReference];
                    q[d][i] = cells[i].means[offset + at(l) * kDimensions + at(d)];
                }
            }
            for (int i = 0; i < kExactLanes; ++i) {
                const double dx = q[0][i] - p[0][i];
                const double dy = q[1][i] - p[1][i];
                double square = dx * dx + dy * dy;
                if constexpr (kDimensions == 3) {
                    const double dz = q[2][i] - p[2][i];
                    square = square + dz * dz;
                }
                sum[i] += std::sqrt(square);
            }
        }
        if (endpointsOnly) {
            std::copy(sum, sum + kExactLanes, ends[c == first ? 0 : 1]);
            if (c == last) {
                std::copy(sum, sum + kExactLanes, ends[1]);
            }
            continue;
        }
        const unsigned char* missing = references.missing.data() + at(c) * at(S);
        for (int i = 0; i < kExactLanes; ++i) {
            const bool compared =
                missing[cells[i].reference] == 0 && cells[i].means[offset] != kMissingConfiguration;
            total[i] += compared ? sum[i] : 0.0;
            taken[i] += compared ? 1 : 0;
        }
    }
    for (int i = 0; i < kExactLanes; ++i) {
        *cells[i].out = endpointsOnly   ? (ends[0][i] + ends[1][i]) * 0.5
                        : taken[i] == 0 ? kInvalidVariant
                                        : total[i] / taken[i];
    }
}

#if defined(__clang__)
// clang takes each version of a function below for a function of its own that nothing calls.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#endif
#if defined(VORLAN_HAS_AVX512_VERSIONS)
// The sums of the first and the last category, kept apart for the endpoints rule.
VORLAN_AVX512_VERSION inline void keepEndpoint(__m512d* ends, int c, int first, int last, __m512d sum) {
    ends[c == first ? 0 : 1] = sum;
    if (c == last) {
        ends[1] = sum;
    }
}

// Adds category c's sums to the lanes whose reference stage mean and compared mean both hold it,
// counting it for them: a missing one adds nothing, as in distancesFromMeans.
VORLAN_AVX512_VERSION inline __m512d addComparedCategory(const ReferenceRows& references, int c,
                                                         std::size_t offset, const ExactCell* cells,
                                                         __m512d total, __m512d sum, int* taken) {
    const unsigned char* missing = references.missing.data() + at(c) * at(references.speciesCount);
    unsigned compared = 0;
    for (int i = 0; i < kExactLanes; ++i) {
        if (missing[cells[i].reference] == 0 && cells[i].means[offset] != kMissingConfiguration) {
            compared |= 1u << i;
            ++taken[i];
        }
    }
    return _mm512_mask_add_pd(total, static_cast<__mmask8>(compared), total, sum);
}

// Each lane's distance: the mean of its endpoints, or of the categories it took (kInvalidVariant
// when it took none).
VORLAN_AVX512_VERSION inline void storeExactLanes(bool endpointsOnly, const __m512d* ends, __m512d total,
                                                  const int* taken, const ExactCell* cells) {
    alignas(64) double result[kExactLanes];
    if (endpointsOnly) {
        _mm512_store_pd(result, _mm512_mul_pd(_mm512_add_pd(ends[0], ends[1]), _mm512_set1_pd(0.5)));
    } else {
        _mm512_store_pd(result, total);
    }
    for (int i = 0; i < kExactLanes; ++i) {
        *cells[i].out = endpointsOnly ? result[i] : taken[i] == 0 ? kInvalidVariant : result[i] / taken[i];
    }
}

// The same in AVX-512 for eight cells that share neither their reference nor their means: each
// lane's coordinates gathered, the reference's by its number from the slices, the compared
// species' by its means' distance from the first lane's means.
template <int kDimensions>
VORLAN_AVX512_VERSION inline void exactChunkGathered(const ReferenceRows& references, const double* slices,
                                                     int first, int last, bool endpointsOnly,
                                                     const ExactCell* cells) {
    const int L = references.landmarkCount;
    const std::size_t width = at(L) * kDimensions;
    const std::size_t perReference = at(references.stageCount) * width;
    alignas(32) int referenceIndex[kExactLanes];
    alignas(64) long long meansOffset[kExactLanes];
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(cells[0].means);
    for (int i = 0; i < kExactLanes; ++i) {
        referenceIndex[i] = static_cast<int>(at(cells[i].reference) * perReference);
        meansOffset[i] = static_cast<long long>(reinterpret_cast<std::uintptr_t>(cells[i].means) - base);
    }
    const __m256i referenceLanes = _mm256_load_si256(reinterpret_cast<const __m256i*>(referenceIndex));
    const __m512i meansLanes = _mm512_load_si512(meansOffset);
    // The masked forms with every lane set: the plain ones start from an undefined vector, which
    // the compiler here takes for one used uninitialised.
    const __m512d zero = _mm512_setzero_pd();
    __m512d total = _mm512_setzero_pd();
    __m512d ends[2] = {_mm512_setzero_pd(), _mm512_setzero_pd()};
    int taken[kExactLanes] = {};
    for (int c = first; c <= last; ++c) {
        if (endpointsOnly && c != first && c != last) {
            continue;
        }
        const std::size_t offset = at(c - first) * width;
        __m512d sum = _mm512_setzero_pd();
        for (int l = 0; l < L; ++l) {
            const std::size_t point = at(c) * width + at(l) * kDimensions;
            const double* mean = cells[0].means + offset + at(l) * kDimensions;
            __m512d square = _mm512_setzero_pd();
            for (int d = 0; d < kDimensions; ++d) {
                const __m512d p =
                    _mm512_mask_i32gather_pd(zero, 0xFF, referenceLanes, slices + point + at(d), 8);
                const __m512d q = _mm512_mask_i64gather_pd(zero, 0xFF, meansLanes, mean + d, 1);
                const __m512d difference = _mm512_sub_pd(q, p);
                const __m512d product = _mm512_mul_pd(difference, difference);
                square = d == 0 ? product : _mm512_add_pd(square, product);
            }
            sum = _mm512_add_pd(sum, _mm512_maskz_sqrt_pd(0xFF, square));
        }
        if (endpointsOnly) {
            keepEndpoint(ends, c, first, last, sum);
        } else {
            total = addComparedCategory(references, c, offset, cells, total, sum, taken);
        }
    }
    storeExactLanes(endpointsOnly, ends, total, taken, cells);
}

// Eight vectors of eight doubles turned round: lane i of out[j] is lane j of in[i].
VORLAN_AVX512_VERSION inline void transposeEight(const __m512d* in, __m512d* out) {
    __m512d a[8];
    for (int i = 0; i < 8; i += 2) {
        a[i] = _mm512_maskz_unpacklo_pd(0xFF, in[i], in[i + 1]);     // 0 0' 2 2' 4 4' 6 6'
        a[i + 1] = _mm512_maskz_unpackhi_pd(0xFF, in[i], in[i + 1]); // 1 1' 3 3' 5 5' 7 7'
    }
    __m512d b[8];
    for (int i = 0; i < 8; i += 4) {
        for (int k = 0; k < 2; ++k) {
            b[i + k] = _mm512_maskz_shuffle_f64x2(0xFF, a[i + k], a[i + 2 + k], 0x88); // blocks 0 2 of each
            b[i + 2 + k] =
                _mm512_maskz_shuffle_f64x2(0xFF, a[i + k], a[i + 2 + k], 0xDD); // blocks 1 3 of each
        }
    }
    for (int k = 0; k < 4; ++k) {
        out[k] = _mm512_maskz_shuffle_f64x2(0xFF, b[k], b[4 + k], 0x88);
        out[4 + k] = _mm512_maskz_shuffle_f64x2(0xFF, b[k], b[4 + k], 0xDD);
    }
}

// The coordinates of one category of eight lanes read sixteen at a time, each lane's from its own
// stream, turned round so that coordinate j of every lane is one vector.
struct TurnedCoordinates {
    const double* stream[kExactLanes];
    std::size_t width = 0; // coordinates of the category
    std::size_t start = 0; // the window holds coordinates start .. start + 15
    __m512d window[16];

    VORLAN_AVX512_VERSION void load(std::size_t block, __m512d* out) const {
        const std::size_t from = block * 8;
        const std::size_t left = from < width ? width - from : 0;
        const __mmask8 mask =
            left >= 8 ? static_cast<__mmask8>(0xFF) : static_cast<__mmask8>((1u << left) - 1u);
        __m512d rows[kExactLanes];
        for (int i = 0; i < kExactLanes; ++i) {
            rows[i] = _mm512_maskz_loadu_pd(mask, stream[i] + from);
        }
        transposeEight(rows, out);
    }

    VORLAN_AVX512_VERSION void begin() {
        start = 0;
        load(0, window);
        load(1, window + 8);
    }

    // Coordinate j (start <= j, j < start + 24 on the first call for it).
    VORLAN_AVX512_VERSION __m512d at(std::size_t j) {
        if (j >= start + 16) {
            for (int k = 0; k < 8; ++k) {
                window[k] = window[8 + k];
            }
            start += 8;
            load(start / 8 + 1, window + 8);
        }
        return window[j - start];
    }
};

// Eight cells that share either their reference or their means, as exactChunkOfLanes takes them:
// each lane's other side read from its own stream (the means of its compared species, or its
// reference's slice), the shared side once. A difference of two coordinates is squared, so which
// of the two is subtracted from the other leaves every bit as it is.
template <int kDimensions, bool kOneReference>
VORLAN_AVX512_VERSION inline void exactChunkStreamed(const ReferenceRows& references, const double* slices,
                                                     int first, int last, bool endpointsOnly,
                                                     const ExactCell* cells) {
    const int L = references.landmarkCount;
    const std::size_t width = at(L) * kDimensions;
    const std::size_t perReference = at(references.stageCount) * width;
    TurnedCoordinates turned;
    turned.width = width;
    __m512d total = _mm512_setzero_pd();
    __m512d ends[2] = {_mm512_setzero_pd(), _mm512_setzero_pd()};
    int taken[kExactLanes] = {};
    for (int c = first; c <= last; ++c) {
        if (endpointsOnly && c != first && c != last) {
            continue;
        }
        const std::size_t offset = at(c - first) * width;
        const double* shared = kOneReference ? slices + at(cells[0].reference) * perReference + at(c) * width
                                             : cells[0].means + offset;
        for (int i = 0; i < kExactLanes; ++i) {
            turned.stream[i] = kOneReference ? cells[i].means + offset
                                             : slices + at(cells[i].reference) * perReference + at(c) * width;
        }
        turned.begin();
        __m512d sum = _mm512_setzero_pd();
        for (int l = 0; l < L; ++l) {
            __m512d square = _mm512_setzero_pd();
            for (int d = 0; d < kDimensions; ++d) {
                const std::size_t j = at(l) * kDimensions + at(d);
                const __m512d difference = _mm512_sub_pd(turned.at(j), _mm512_set1_pd(shared[j]));
                const __m512d product = _mm512_mul_pd(difference, difference);
                square = d == 0 ? product : _mm512_add_pd(square, product);
            }
            sum = _mm512_add_pd(sum, _mm512_maskz_sqrt_pd(0xFF, square));
        }
        if (endpointsOnly) {
            keepEndpoint(ends, c, first, last, sum);
        } else {
            total = addComparedCategory(references, c, offset, cells, total, sum, taken);
        }
    }
    storeExactLanes(endpointsOnly, ends, total, taken, cells);
}

template <int kDimensions>
VORLAN_AVX512_VERSION inline void exactChunkInVectors(const ReferenceRows& references, const double* slices,
                                                      int first, int last, bool endpointsOnly,
                                                      const ExactCell* cells) {
    bool oneReference = true;
    bool oneMeans = true;
    for (int i = 1; i < kExactLanes; ++i) {
        oneReference = oneReference && cells[i].reference == cells[0].reference;
        oneMeans = oneMeans && cells[i].means == cells[0].means;
    }
    if (oneReference) {
        exactChunkStreamed<kDimensions, true>(references, slices, first, last, endpointsOnly, cells);
    } else if (oneMeans) {
        exactChunkStreamed<kDimensions, false>(references, slices, first, last, endpointsOnly, cells);
    } else {
        exactChunkGathered<kDimensions>(references, slices, first, last, endpointsOnly, cells);
    }
}

VORLAN_AVX512_VERSION void exactChunk(const ReferenceRows& references, const double* slices, int first,
                                      int last, bool endpointsOnly, const ExactCell* cells) {
    if (references.dimensionCount == 3) {
        exactChunkInVectors<3>(references, slices, first, last, endpointsOnly, cells);
    } else {
        exactChunkInVectors<2>(references, slices, first, last, endpointsOnly, cells);
    }
}

VORLAN_AVX2_VERSION void exactChunk(const ReferenceRows& references, const double* slices, int first,
                                    int last, bool endpointsOnly, const ExactCell* cells) {
    if (references.dimensionCount == 3) {
        exactChunkOfLanes<3>(references, slices, first, last, endpointsOnly, cells);
    } else {
        exactChunkOfLanes<2>(references, slices, first, last, endpointsOnly, cells);
    }
}

VORLAN_BASE_VERSION
#endif
void exactChunk(const ReferenceRows& references, const double* slices, int first, int last,
                bool endpointsOnly, const ExactCell* cells) {
    if (references.dimensionCount == 3) {
        exactChunkOfLanes<3>(references, slices, first, last, endpointsOnly, cells);
    } else {
        exactChunkOfLanes<2>(references, slices, first, last, endpointsOnly, cells);
    }
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// Asks for the lines a chunk will read while the one before it is measured: the means and the
// reference slices of its lanes lie apart from one another.
void prefetchChunk(const double* slices, std::size_t perReference, std::size_t meansLength,
                   const ExactCell* cells, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const char* means = reinterpret_cast<const char*>(cells[i].means);
        const char* slice = reinterpret_cast<const char*>(slices + at(cells[i].reference) * perReference);
        for (std::size_t byte = 0; byte < meansLength * sizeof(double); byte += 64) {
            __builtin_prefetch(means + byte);
        }
        for (std::size_t byte = 0; byte < perReference * sizeof(double); byte += 64) {
            __builtin_prefetch(slice + byte);
        }
    }
}

void exactDistancesOverChunks(const ReferenceRows& references, const double* slices, int first, int last,
                              bool endpointsOnly, const ExactCell* cells, std::size_t count) {
    const std::size_t width = at(references.landmarkCount) * at(references.dimensionCount);
    const std::size_t perReference = at(references.stageCount) * width;
    const std::size_t meansLength = at(last - first + 1) * width;
    prefetchChunk(slices, perReference, meansLength, cells, std::min(count, at(kExactLanes)));
    for (std::size_t i = 0; i < count; i += kExactLanes) {
        if (i + kExactLanes < count) {
            prefetchChunk(slices, perReference, meansLength, cells + i + kExactLanes,
                          std::min(count - i - kExactLanes, at(kExactLanes)));
        }
        // A short last chunk repeats its last cell: the copies write the same value again.
        ExactCell chunk[kExactLanes];
        for (std::size_t k = 0; k < at(kExactLanes); ++k) {
            chunk[k] = cells[std::min(i + k, count - 1)];
        }
        exactChunk(references, slices, first, last, endpointsOnly, chunk);
    }
}

} // namespace

RoundingReach roundingReach(const double* values, std::size_t count) {
    RoundingReach reach;
    for (std::size_t i = 0; i < count; ++i) {
        const double value = values[i];
        if (!(std::abs(value) <= kLargestFilteredValue)) {
            reach.ordinary = false;
        } else if (static_cast<double>(static_cast<float>(value)) != value) {
            reach.largestRounded = std::max(reach.largestRounded, std::abs(value));
        }
    }
    return reach;
}

FloatReferenceRows floatReferenceRows(const ReferenceRows& references) {
    FloatReferenceRows rows;
    const int S = references.speciesCount;
    const int K = references.stageCount;
    const std::size_t rowCount = at(K) * at(references.landmarkCount) * at(references.dimensionCount);
    rows.speciesCount = S;
    rows.rowLength = S + kFloatLanes;
    const std::size_t length = at(rows.rowLength);
    rows.values.assign(rowCount * length, 0.0f);
    rows.missing.assign(at(K) * length, 1);
    rows.reach.assign(at(S), RoundingReach{});
    for (std::size_t row = 0; row < rowCount; ++row) {
        const double* from = references.values.data() + row * at(S);
        float* to = rows.values.data() + row * length;
        for (int r = 0; r < S; ++r) {
            const RoundingReach one = roundingReach(from + r, 1);
            to[r] = toFilteredFloat(from[r]);
            RoundingReach& reach = rows.reach[at(r)];
            reach.largestRounded = std::max(reach.largestRounded, one.largestRounded);
            reach.ordinary = reach.ordinary && one.ordinary;
        }
    }
    for (int k = 0; k < K; ++k) {
        std::copy_n(references.missing.data() + at(k) * at(S), at(S), rows.missing.data() + at(k) * length);
    }
    return rows;
}

void floatDistances(const FloatReferenceRows& rows, int landmarkCount, int dimensionCount, int first,
                    int last, const double* means, bool endpointsOnly, int referenceFirst, int count,
                    float* out) {
    floatChunks(rows, landmarkCount, dimensionCount, first, last, means, endpointsOnly, referenceFirst, count,
                out);
}

void floatDistancesToReferences(const FloatReferenceRows& rows, int landmarkCount, int dimensionCount,
                                const TurnedMeans& means, int variant, int first, int last,
                                bool endpointsOnly, const int* references, int referenceCount, int count,
                                float* const* out) {
    turnedChunksOfEight(rows, landmarkCount, dimensionCount, means, variant, first, last, endpointsOnly,
                        references, referenceCount, count, out);
}

// The bound, with u = 2^-24 (floats round to nearest) and D <= 3 coordinates, of one cell whose
// coordinates are all finite and at most kLargestFilteredValue (so no float overflows), M the
// largest magnitude among its coordinates that floats do not hold exactly.
// - A coordinate's rounding to float moves it by at most u M (by nothing when floats hold it, by
//   at most 2^-150 below the normal floats), so the float difference of two coordinates lies
//   within 2 (u M + 2^-150) of the true one before its own rounding (relative u). The length of
//   the difference vector moves by at most sqrt(D) times the largest coordinate error (triangle
//   inequality): by 2 sqrt(D) (1 + u) (u M + 2^-150) + u t, t the true length.
// - Squaring, adding D squares and the root add at most (D / 2 + 1) u relative, and squares that
//   fall below the normal floats at most D 2^-150 to the sum of squares, so at most sqrt(D) 2^-75
//   to the root. Per landmark term: |t_float - t| <= a t + b with a = (D / 2 + 2) u (1 + u) <= 4u
//   and b = 2.01 sqrt(D) (u M + 2^-150) + sqrt(D) 2^-75.
// - Summing L nonnegative terms from 0 adds at most (L - 1) u relative (gamma_{L-1}, slightly
//   more), the category sums at most (K - 1) u, the division by their number (or the endpoints'
//   mean) u and 2^-150. The category mean of L b per landmark sum stays L b.
// - The distance in doubles lies within (L + K + D + 4) 2^-53 relative of the true one, plus
//   L sqrt(D) 2^-537 from its own underflow.
// So |f - d| <= A x + B with x the true distance, A <= (L + K + 4) u + (second order) and B <=
// L (2.01 sqrt(D) (u M + 2^-150) + sqrt(D) 2^-75) (1 + A). With x <= (f + B) / (1 - A), d lies in
// [f (1 - 2A) - B, (f + B) / (1 - A)], inside the interval of distanceInterval. The constants
// below double A and B, which pays for the rounding of the interval's own arithmetic as well: a
// wider interval only sends a few more variants to the exact pass.
FloatDistanceBound floatDistanceBound(int landmarkCount, int stageCount, int dimensionCount) {
    const double L = landmarkCount;
    const double u = 0x1p-24;
    const double rootOfD = std::sqrt(static_cast<double>(dimensionCount)) * (1.0 + 0x1p-20);
    FloatDistanceBound bound;
    bound.relative = 4.0 * (L + stageCount + 8.0) * u;
    bound.perMagnitude = 5.0 * L * rootOfD * u;
    bound.floor = 5.0 * L * rootOfD * (0x1p-149 + 0x1p-74);
    return bound;
}

DistanceInterval distanceInterval(float distance, double largestRounded, const FloatDistanceBound& bound) {
    const double f = distance;
    const double b = bound.perMagnitude * largestRounded + bound.floor;
    return {std::max(0.0, f * (1.0 - bound.relative) - b), (f + b) * (1.0 + bound.relative)};
}

std::vector<double> referenceSlices(const ReferenceRows& references) {
    const int S = references.speciesCount;
    const int K = references.stageCount;
    const int W = references.landmarkCount * references.dimensionCount;
    std::vector<double> slices(at(S) * at(K) * at(W));
    for (int k = 0; k < K; ++k) {
        for (int w = 0; w < W; ++w) {
            const double* row = references.values.data() + (at(k) * at(W) + at(w)) * at(S);
            for (int r = 0; r < S; ++r) {
                slices[(at(r) * at(K) + at(k)) * at(W) + at(w)] = row[r];
            }
        }
    }
    return slices;
}

void exactDistances(const ReferenceRows& references, const std::vector<double>& slices, int first, int last,
                    bool endpointsOnly, const ExactCell* cells, std::size_t count) {
    if (count > 0) {
        exactDistancesOverChunks(references, slices.data(), first, last, endpointsOnly, cells, count);
    }
}

} // namespace vorlan
