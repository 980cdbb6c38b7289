// Node and character numbers are ints throughout the stand-in, and the tables they number are
// vectors: `at` turns a number that is known not to be negative into a table index.
#pragma once

#include <cstddef>

namespace tntlite {

inline std::size_t at(int index) {
    return static_cast<std::size_t>(index);
}

} // namespace tntlite
