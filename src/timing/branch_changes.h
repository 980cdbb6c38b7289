// The change in developmental timing on every branch: per node, the onset change and the offset
// change of the branch above it, in stages (positive means later, negative earlier).
#pragma once

#include <array>
#include <vector>

namespace vorlan {

inline constexpr int kOnsetSide = 0;
inline constexpr int kOffsetSide = 1;

using BranchChanges = std::vector<std::array<int, 2>>; // [node][kOnsetSide or kOffsetSide]

} // namespace vorlan
