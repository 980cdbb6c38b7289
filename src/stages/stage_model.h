// The division of every species' age range into stages, and the stage mean shapes built on it:
// the ontogeny of species s is its K stage means, stage 0 first.
#pragma once

#include "data/configuration.h"

#include <cstddef>
#include <vector>

namespace vorlan {

inline constexpr int kFineStageCount = 200;   // division used by the interpolation
inline constexpr int kAnalysisStageCount = 8; // K of the analysis

struct StageModel {
    int stageCount = 0;                  // K of the current division
    int speciesCount = 0;                // S
    std::vector<double> bounds;          // stageBounds: K+1 boundaries per species
    std::vector<unsigned char> observed; // stageObserved: K flags per species
    ConfigurationTable means;            // StageMean: K configurations per species
    ConfigurationTable savedMeans;       // copy taken right after the means are computed

    double bound(int species, int k) const { return bounds[boundIndex(species, k)]; }
    double& bound(int species, int k) { return bounds[boundIndex(species, k)]; }
    ConstConfiguration mean(int species, int k) const { return means[species * stageCount + k]; }
    Configuration mean(int species, int k) { return means[species * stageCount + k]; }

  private:
    std::size_t boundIndex(int species, int k) const {
        return static_cast<std::size_t>(species) * static_cast<std::size_t>(stageCount + 1) +
               static_cast<std::size_t>(k);
    }
};

} // namespace vorlan
