#include "core/portable_math.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace vorlan {

namespace {

double correctedRoot(double larger, double smaller) {
    double root = std::sqrt(larger * larger + smaller * smaller);
    double first = 0.0;
    double second = 0.0;
    if (root <= 2.0 * smaller) {
        const double excess = root - smaller;
        first = larger * (2.0 * excess - larger);
        second = (excess - 2.0 * (larger - smaller)) * excess;
    } else {
        const double excess = root - larger;
        first = 2.0 * excess * (larger - 2.0 * smaller);
        second = (4.0 * excess - smaller) * smaller + excess * excess;
    }
    root -= (first + second) / (2.0 * root);
    return root;
}

// A product as its rounded value and the exact error of that rounding (Dekker's product, with
// Veltkamp's split of each factor into two halves of 26 bits).
struct ExactProduct {
    double rounded;
    double error;
};

ExactProduct exactProduct(double a, double b) {
    constexpr double kSplitter = 134217729.0; // 2^27 + 1
    const double product = a * b;
    const double aScaled = kSplitter * a;
    const double aHigh = aScaled - (aScaled - a);
    const double aLow = a - aHigh;
    const double bScaled = kSplitter * b;
    const double bHigh = bScaled - (bScaled - b);
    const double bLow = b - bHigh;
    const double error = ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
    return {product, error};
}

} // namespace

double hypotenuse(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return std::isinf(x) || std::isinf(y) ? std::numeric_limits<double>::infinity()
                                              : std::numeric_limits<double>::quiet_NaN();
    }
    x = std::fabs(x);
    y = std::fabs(y);
    const double larger = x < y ? y : x;
    const double smaller = x < y ? x : y;
    constexpr double kScale = 0x1p-600;
    constexpr double kLarge = 0x1p+511;
    constexpr double kTiny = 0x1p-511;
    constexpr double kNegligible = 0x1p-54;
    if (larger > kLarge) {
        if (smaller <= larger * kNegligible) {
            return larger + smaller;
        }
        return correctedRoot(larger * kScale, smaller * kScale) / kScale;
    }
    if (smaller < kTiny) {
        if (larger >= smaller / kNegligible) {
            return larger + smaller;
        }
        return correctedRoot(larger / kScale, smaller / kScale) * kScale;
    }
    if (smaller <= larger * kNegligible) {
        return larger + smaller;
    }
    return correctedRoot(larger, smaller);
}

// x * x is exact as two parts; their products with x, the first again exactly, add up to the cube
// within far less than a unit in its last place, so the one rounding of the sum is the cube's.
double cube(double x) {
    const ExactProduct square = exactProduct(x, x);
    const ExactProduct main = exactProduct(square.rounded, x);
    return main.rounded + (main.error + square.error * x);
}

// The C library's reading of "1eN" rounds correctly on every system (pow(10, N) does not).
double powerOfTen(int exponent) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", exponent);
    return std::strtod(text, nullptr);
}

double decimalLogarithm(double x) {
    constexpr double kTwo54 = 1.80143985094819840000e+16;
    constexpr double kInverseLn10 = 4.34294481903251816668e-01;
    constexpr double kLog10Of2High = 3.01029995663611771306e-01;
    constexpr double kLog10Of2Low = 3.69423907715893078616e-13;
    if (!(x > 0.0)) {
        return x == 0.0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    auto high = static_cast<std::int32_t>(bits >> 32U);
    std::int32_t exponent = 0;
    if (high < 0x00100000) { // subnormal: scaled into the normal range first
        exponent -= 54;
        x *= kTwo54;
        std::memcpy(&bits, &x, sizeof bits);
        high = static_cast<std::int32_t>(bits >> 32U);
    }
    if (high >= 0x7ff00000) {
        return x + x;
    }
    exponent += (high >> 20) - 1023;
    // A mantissa in [1, 2) for a positive exponent, in [0.5, 1) for a negative one.
    const std::int32_t negative = exponent < 0 ? 1 : 0;
    high = (high & 0x000fffff) | ((0x3ff - negative) << 20);
    const auto scale = static_cast<double>(exponent + negative);
    bits = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32U) | (bits & 0xffffffffU);
    std::memcpy(&x, &bits, sizeof x);
    const double sum = scale * kLog10Of2Low + kInverseLn10 * std::log(x);
    return sum + scale * kLog10Of2High;
}

} // namespace vorlan
