// Node, species, stage and specimen numbers are ints throughout the program, and the tables they
// number are vectors: `at` turns a number that is known not to be negative into a table index.
#pragma once

#include <cstddef>

namespace vorlan {

inline std::size_t at(int index) {
    return static_cast<std::size_t>(index);
}

} // namespace vorlan
