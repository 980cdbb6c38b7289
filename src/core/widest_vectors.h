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
