// Hot loops compiled for several vector widths, the widest the processor has taken when the
// program starts. Differences, products, sums, quotients, comparisons and square roots round alike
// in every width and nothing is fused (-ffp-contract=off), so a loop that keeps the written order
// of its sums gives the same results to the bit on every path. Where the program's loader cannot
// pick a clone (the build says so), the loops are compiled once, for the base instruction set,
// and give the same bits more slowly.
#pragma once

#if defined(__x86_64__) && defined(VORLAN_LOADER_PICKS_CLONES)
#define VORLAN_WIDEST_VECTORS [[gnu::target_clones("avx512f", "avx2", "default")]]
#else
#define VORLAN_WIDEST_VECTORS
#endif

// A hot loop written twice: once in AVX-512 intrinsics (VORLAN_AVX512_VERSION) and once plainly
// for the other processors, compiled for AVX2 and for the base set (VORLAN_AVX2_VERSION and
// VORLAN_BASE_VERSION, the same body in both); the processor's version is taken when the program
// starts (by the loader, as for the clones above). The intrinsics must give every result to the
// bit as the plain loop does.
#if defined(__x86_64__) && defined(VORLAN_LOADER_PICKS_CLONES)
#define VORLAN_HAS_AVX512_VERSIONS 1
#define VORLAN_AVX512_VERSION [[gnu::target("avx512f")]]
#define VORLAN_AVX2_VERSION [[gnu::target("avx2")]]
#define VORLAN_BASE_VERSION [[gnu::target("default")]]
#endif
