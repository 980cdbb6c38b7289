/*
 * Estimates fine-stage shapes as weighted means of nearby stages of the same species, writing
 * straight into the shared tables. For each stage to be rewritten, the neighbours are searched
 * outwards on both sides, cut to equal numbers and weighted. The lists, sampled means and weights
 * must be ready beforehand, and the FromSampled pass must precede Smoothing, which also reads the
 * estimates it left.
 */
#include "stages/fine_stage_filling.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vorlan {

namespace {

struct SideNeighbours {
    int count = 0;
    std::array<int, kNeighboursPerSide> stages{};
};

// Walks from s in steps of `step` and takes the qualifying fine stages, nearest first.
SideNeighbours findSideNeighbours(const FineStageTables& tables, int species, int s, int step,
                                  FillPass pass) {
    SideNeighbours side;
    for (int t = s + step; t >= 0 && t < kFineStageCount && side.count < kNeighboursPerSide; t += step) {
        if (std::abs(s - t) > kNeighbourWindow) {
            break;
        }
        if (pass == FillPass::Smoothing || tables.isSampled(species, t)) {
            side.stages[static_cast<std::size_t>(side.count++)] = t;
        }
    }
    return side;
}

bool isRefilled(const FineStageTables& tables, int species, int s, FillPass pass, bool keepSpecimens) {
    // Sampled means are overwritten only when smoothing in replace mode; otherwise just the empty
    // stages are refilled.
    const bool everyStage = pass == FillPass::Smoothing && !keepSpecimens;
    return everyStage || !tables.isSampled(species, s);
}

} // namespace

NeighbourWeights collectNeighbourWeights(const FineStageTables& tables, int species, int s, FillPass pass) {
    const SideNeighbours left = findSideNeighbours(tables, species, s, -1, pass);
    const SideNeighbours right = findSideNeighbours(tables, species, s, +1, pass);
    // With 4, 7 and 8 to the left of stage 10 and only 12 to the right, m is 1 and just 8 and 12
    // enter. The first and last stages have an empty side, so m is 0.
    const int m = std::min(left.count, right.count);

    NeighbourWeights result;
    // Each side carries half of the total: its raw weights are scaled by the one factor 0.5 / m.
    const double sideFactor = 0.5 / m;
    const auto take = [&](int t) {
        const double raw = tables.weights[static_cast<std::size_t>(std::abs(s - t))];
        result.stages[static_cast<std::size_t>(result.count)] = t;
        result.weights[static_cast<std::size_t>(result.count)] = raw * sideFactor;
        ++result.count;
    };
    for (int i = 0; i < m; ++i) {
        take(left.stages[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < m; ++i) {
        take(right.stages[static_cast<std::size_t>(i)]);
    }

    double sum = 0.0;
    for (int i = 0; i < result.count; ++i) {
        sum += result.weights[static_cast<std::size_t>(i)];
    }
    // Dividing by the sum cancels the common side factor, leaving weights proportional to the
    // tricube values; without neighbours the loop does not run, so the zero sum never divides.
    for (int i = 0; i < result.count; ++i) {
        result.weights[static_cast<std::size_t>(i)] /= sum;
    }
    return result;
}

void fillFineStages(FineStageTables& tables, FillPass pass, bool keepSpecimens) {
    for (int species = tables.firstSpecies; species < tables.endSpecies(); ++species) {
        // The order matters when smoothing: left neighbours may already be smoothed, while right
        // ones still hold their values from before this pass.
        for (int s = 0; s < kFineStageCount; ++s) {
            if (!isRefilled(tables, species, s, pass, keepSpecimens)) {
                continue;
            }
            const NeighbourWeights neighbours = collectNeighbourWeights(tables, species, s, pass);
            if (neighbours.count == 0) {
                continue;
            }
            // Stage s is never its own neighbour, so it can be summed in place.
            Configuration estimate = tables.shape(species, s);
            // The table entry may hold an earlier estimate or mean, which must be cleared before
            // summing. The check for no neighbours comes first so that such a stage keeps its
            // shape.
            for (Landmark& point : estimate) {
                point = Landmark{};
            }
            for (int i = 0; i < neighbours.count; ++i) {
                const double weight = neighbours.weights[static_cast<std::size_t>(i)];
                const ConstConfiguration shape =
                    std::as_const(tables).shape(species, neighbours.stages[static_cast<std::size_t>(i)]);
                for (std::size_t l = 0; l < estimate.size(); ++l) {
                    estimate[l].x += weight * shape[l].x;
                    estimate[l].y += weight * shape[l].y;
                    estimate[l].z += weight * shape[l].z;
                }
            }
        }
    }
}

} // namespace vorlan
