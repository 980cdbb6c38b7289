// Square roots taken on the fused multiply-add units, rounded as the square-root instruction rounds
// them: a loop whose roots queue on the one square-root unit can send some of them there, so that
// both kinds of unit work at once.
#pragma once

#include "core/widest_vectors.h"

#if defined(VORLAN_HAS_AVX512_VERSIONS)
#include <immintrin.h>

namespace vorlan {

// The correctly rounded square root of every lane. An estimate to 14 bits, two Goldschmidt steps
// and a Newton correction come within an ulp; then Tuckerman's test picks the root: y is sqrt(x)
// rounded to nearest exactly when pred(y) * y < x <= y * succ(y), and a fused multiply-add gives
// the sign of each product minus x exactly. That sign is only exact while the products' last bits
// lie above the smallest subnormal, so lanes below 2^-960, and lanes from 2^1000 on, infinite or
// not numbers, take the square-root instruction instead (rarely, and for the whole vector).
VORLAN_AVX512_VERSION inline __m512d fusedSquareRoot(__m512d x) {
    const __mmask8 ordinary = _mm512_cmp_pd_mask(x, _mm512_set1_pd(0x1p-960), _CMP_GE_OQ) &
                              _mm512_cmp_pd_mask(x, _mm512_set1_pd(0x1p1000), _CMP_LT_OQ);
    // The zero-masked forms with every lane set: the plain ones start from an undefined vector,
    // which the compiler here takes for one used uninitialised.
    if (ordinary != 0xFF) {
        return _mm512_maskz_sqrt_pd(0xFF, x);
    }
    const __m512d half = _mm512_set1_pd(0.5);
    const __m512d estimate = _mm512_maskz_rsqrt14_pd(0xFF, x);
    __m512d root = _mm512_mul_pd(x, estimate);           // about sqrt(x)
    __m512d halfInverse = _mm512_mul_pd(half, estimate); // about 1 / (2 sqrt(x))
    for (int step = 0; step < 2; ++step) {
        const __m512d r = _mm512_fnmadd_pd(root, halfInverse, half);
        root = _mm512_fmadd_pd(root, r, root);
        halfInverse = _mm512_fmadd_pd(halfInverse, r, halfInverse);
    }
    root = _mm512_fmadd_pd(_mm512_fnmadd_pd(root, root, x), halfInverse, root);
    const __m512i bits = _mm512_castpd_si512(root);
    const __m512i one = _mm512_set1_epi64(1);
    const __m512d below = _mm512_castsi512_pd(_mm512_sub_epi64(bits, one));
    const __m512d above = _mm512_castsi512_pd(_mm512_add_epi64(bits, one));
    const __m512d zero = _mm512_setzero_pd();
    const __mmask8 tooHigh = _mm512_cmp_pd_mask(_mm512_fmsub_pd(below, root, x), zero, _CMP_GE_OQ);
    const __mmask8 tooLow = _mm512_cmp_pd_mask(_mm512_fmsub_pd(root, above, x), zero, _CMP_LT_OQ);
    root = _mm512_mask_blend_pd(tooHigh, root, below);
    return _mm512_mask_blend_pd(tooLow, root, above);
}

} // namespace vorlan
#endif
