// The run's pseudo-random generator: a linear congruential rule giving whole numbers from 0 to
// 32767. One generator serves the whole run, so the draws of every step that uses it form one
// sequence; it starts from state 1, so runs repeat unless a step seeds it from the clock.
#pragma once

#include <cstdint>

namespace vorlan {

struct RandomGenerator {
    std::uint32_t state = 1;

    void seed(std::uint32_t value) { state = value; }

    // The next value, 0 to 32767; unsigned arithmetic wraps modulo 2^32 as the rule needs.
    int next() {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state / 65536u) % 32768u);
    }
};

} // namespace vorlan
