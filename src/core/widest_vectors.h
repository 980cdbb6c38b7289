// Hot loops compiled for several vector widths, the widest the processor has taken when the
// program starts. Differences, products, sums, quotients, comparisons and square roots round alike
// in every width and nothing is fused (-ffp-contract=off), so a loop that keeps the written order
// of its sums gives the same results to the bit on every path.
#pragma once

#if defined(__x86_64__)
#define VORLAN_WIDEST_VECTORS [[gnu::target_clones("avx512f", "avx2", "default")]]
#else
#define VORLAN_WIDEST_VECTORS
#endif
