#include "core/fused_square_root.h"

#include <gtest/gtest.h>

#if defined(VORLAN_HAS_AVX512_VERSIONS)
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace vorlan {
namespace {

double fromBits(std::uint64_t bits) {
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint64_t bitsOf(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The roots of `values`, eight at a time, with the count of those whose bits differ from
// std::sqrt's (the first such value is reported).
VORLAN_AVX512_VERSION int countWrongRoots(const std::vector<double>& values) {
    int wrong = 0;
    for (std::size_t i = 0; i + 8 <= values.size(); i += 8) {
        double roots[8];
        _mm512_storeu_pd(roots, fusedSquareRoot(_mm512_loadu_pd(values.data() + i)));
        for (int k = 0; k < 8; ++k) {
            const double expected = std::sqrt(values[i + k]);
            if (bitsOf(roots[k]) != bitsOf(expected)) {
                if (wrong == 0) {
                    ADD_FAILURE() << "sqrt(" << values[i + k] << ") gave " << roots[k];
                }
                ++wrong;
            }
        }
    }
    return wrong;
}

// The values where rounding is hardest sit next to the squares of doubles and next to the
// midpoints between them (y^2 and (y + ulp/2)^2 rounded, and their neighbours); then random
// values over every exponent, the ends of the ordinary range and the values sent to the
// instruction (0, subnormals, infinity, not a number).
TEST(FusedSquareRoot, RoundsEveryLaneAsTheInstructionDoes) {
    if (!__builtin_cpu_supports("avx512f")) {
        GTEST_SKIP() << "no AVX-512 on this processor";
    }
    std::mt19937_64 random(7);
    std::vector<double> values;
    for (int i = 0; i < 400000; ++i) {
        const int exponent = static_cast<int>(random() % 900) - 450;
        const double y = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, exponent);
        const double midpoint = y + std::ldexp(std::nextafter(y, 2 * y) - y, -1);
        for (const double centre : {y * y, midpoint * midpoint}) {
            for (int step = -2; step <= 2; ++step) {
                values.push_back(fromBits(bitsOf(centre) + static_cast<std::uint64_t>(step)));
            }
        }
    }
    for (int i = 0; i < 400000; ++i) {
        values.push_back(fromBits(random() & 0x7FFFFFFFFFFFFFFFULL));
    }
    for (const double edge :
         {0x1p-960, std::nextafter(0x1p-960, 0.0), 0x1p1000, std::nextafter(0x1p1000, 0.0), 1.0, 4.0, 2.0,
          0.0, -0.0, 0x1p-1074, 0x1p-1022, -1.0, std::numeric_limits<double>::max(),
          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        values.push_back(edge);
    }
    while (values.size() % 8 != 0) {
        values.push_back(1.0);
    }
    EXPECT_EQ(countWrongRoots(values), 0);
}

} // namespace
} // namespace vorlan
#endif
