// The estimate of a fine stage's shape as the tricube-weighted mean of its nearest fine stages
// on both sides, and the two passes that fill the fine stages of every species with it.
#pragma once

#include "stages/fine_stages.h"

#include <array>

namespace vorlan {

inline constexpr int kNeighboursPerSide = 3;

enum class FillPass {
    FromSampled, // first pass: only sampled fine stages are neighbours
    Smoothing,   // second pass: every fine stage is a neighbour, read as it stands
};

// The neighbours entering one estimate: the m nearest on each side, m the smaller of the two
// sides' counts, left side nearest first, then right side nearest first.
struct NeighbourWeights {
    int count = 0; // 2m
    std::array<int, 2 * kNeighboursPerSide> stages{};
    std::array<double, 2 * kNeighboursPerSide> weights{}; // normalised to sum 1
};

NeighbourWeights collectNeighbourWeights(const FineStageTables& tables, int species, int s, FillPass pass);

// Refills, species by species and fine stage by fine stage in ascending order, the empty fine
// stages (and in the second pass of the replace mode every fine stage) with the weighted mean
// of their neighbours. A stage without a neighbour on one side keeps the shape it has.
void fillFineStages(FineStageTables& tables, FillPass pass, bool keepSpecimens);

} // namespace vorlan
