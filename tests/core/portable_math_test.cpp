#include "core/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace vorlan {
namespace {

std::uint64_t bitsOf(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// On Linux these are glibc's own results, bit for bit: the functions change nothing there, and
// give the same bits on a system whose C library rounds otherwise. (glibc's pow rounds a cube
// wrongly about once in a thousand arguments, so the cube is held to its results only on the
// arguments the analysis takes, below.)
TEST(PortableMath, GivesTheBitsOfTheCLibrary) {
    std::mt19937_64 draws(20270104);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> binade(-300, 300);
    int differences = 0;
    for (int i = 0; i < 200000; ++i) {
        const double x = std::ldexp(unit(draws), binade(draws));
        const double y = i % 2 == 0 ? std::ldexp(unit(draws), binade(draws)) : x * unit(draws);
        differences += bitsOf(hypotenuse(x, y)) != bitsOf(std::hypot(x, y));
        differences += bitsOf(decimalLogarithm(std::fabs(x))) != bitsOf(std::log10(std::fabs(x)));
    }
    EXPECT_EQ(differences, 0);
}

// The arguments the analysis itself takes: the tricube weights of every distance in the window,
// and the magnitudes of scales and ticks, powers of ten among them and their neighbours.
TEST(PortableMath, GivesTheBitsOfTheCLibraryOnTheArgumentsTheAnalysisTakes) {
    for (int distance = 0; distance <= 201; ++distance) {
        const double scaled = distance / 201.0;
        EXPECT_EQ(bitsOf(cube(1.0 - cube(scaled))), bitsOf(std::pow(1.0 - std::pow(scaled, 3.0), 3.0)))
            << distance;
    }
    for (int exponent = -22; exponent <= 22; ++exponent) {
        const double power = powerOfTen(exponent);
        EXPECT_EQ(bitsOf(power), bitsOf(std::pow(10.0, exponent))) << exponent;
        for (const double near : {std::nextafter(power, 0.0), power, std::nextafter(power, 1e300)}) {
            EXPECT_EQ(bitsOf(decimalLogarithm(near)), bitsOf(std::log10(near))) << near;
        }
    }
}

TEST(PortableMath, HandlesTheEdges) {
    EXPECT_EQ(hypotenuse(3.0, -4.0), 5.0);
    EXPECT_EQ(hypotenuse(0.0, 0.0), 0.0);
    EXPECT_EQ(hypotenuse(1e300, 1e300), std::hypot(1e300, 1e300));
    EXPECT_EQ(hypotenuse(3e-320, 4e-320), std::hypot(3e-320, 4e-320));
    EXPECT_TRUE(std::isinf(hypotenuse(-INFINITY, NAN)));
    EXPECT_TRUE(std::isnan(hypotenuse(NAN, 1.0)));
    EXPECT_EQ(cube(-2.0), -8.0);
    EXPECT_EQ(cube(0.0), 0.0);
    EXPECT_EQ(decimalLogarithm(1000.0), 3.0);
    EXPECT_EQ(decimalLogarithm(5e-320), std::log10(5e-320));
    EXPECT_TRUE(std::isinf(decimalLogarithm(0.0)));
    EXPECT_TRUE(std::isnan(decimalLogarithm(-1.0)));
}

} // namespace
} // namespace vorlan
