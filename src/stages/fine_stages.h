// The 200 fine stages of every species that the interpolation works on: the specimens each
// fine stage holds, their mean shape, and the tricube weight of a neighbour by its distance.
#pragma once

#include "data/configuration.h"
#include "data/dataset.h"
#include "stages/stage_model.h"

#include <cstddef>
#include <span>
#include <vector>

namespace vorlan {

// Largest fine-stage distance at which a neighbour may enter an estimate; the same for every
// species, so one row of weights serves them all.
inline constexpr int kNeighbourWindow = 200;

// The tables may hold a run of species only (firstSpecies .. firstSpecies + speciesCount - 1), so
// that a large data set is interpolated a few species at a time.
struct FineStageTables {
    int firstSpecies = 0;
    int speciesCount = 0;
    ConfigurationTable shapes;   // fineShape: species * 200 + s; a sampled mean or an estimate
    std::vector<int> counts;     // fineCount: specimens of the species in each fine stage
    std::vector<int> listStart;  // the members of fine stage i = species * 200 + s are
    std::vector<int> members;    //   members[listStart[i] .. listStart[i + 1]), in list order
    std::vector<double> weights; // fineWeight by fine-stage distance 0 .. 199

    int count(int species, int s) const { return counts[index(species, s)]; }
    bool isSampled(int species, int s) const { return count(species, s) > 0; }
    Configuration shape(int species, int s) { return shapes[static_cast<int>(index(species, s))]; }
    ConstConfiguration shape(int species, int s) const { return shapes[static_cast<int>(index(species, s))]; }
    std::span<const int> specimensIn(int species, int s) const {
        const std::size_t i = index(species, s);
        const auto first = static_cast<std::size_t>(listStart[i]);
        return {members.data() + first, static_cast<std::size_t>(listStart[i + 1]) - first};
    }

    int endSpecies() const { return firstSpecies + speciesCount; }

  private:
    std::size_t index(int species, int s) const {
        return static_cast<std::size_t>(species - firstSpecies) * kFineStageCount +
               static_cast<std::size_t>(s);
    }
};

// (1 - (d / 201)^3)^3: the tricube function of the distance over the window plus one.
double tricubeWeight(int distance);

// Sizes the tables for the species of the data (shapes zero-filled) and lists the specimens of
// every fine stage from their `stage` fields, each list in the order of the species' list.
void buildFineStageLists(FineStageTables& tables, const Dataset& data);
// The same for species first .. first + count - 1 only.
void buildFineStageLists(FineStageTables& tables, const Dataset& data, int first, int count);

// The landmark-by-landmark mean shape of every sampled fine stage.
void computeFineStageMeans(FineStageTables& tables, const Dataset& data);

void computeFineWeights(FineStageTables& tables);

} // namespace vorlan
