/*
 * Groups the specimens of a run of species by fine stage, averages the shapes in each group and
 * tabulates neighbour weights by distance. buildFineStageLists comes first: it sets the species
 * range and sizes the tables from which computeFineStageMeans reads its groups and into which it
 * writes. The grouping rests on the specimens' stage fields, so these must be assigned beforehand.
 * computeFineWeights fills only the weight row and depends on neither.
 */
#include "stages/fine_stages.h"

#include "core/portable_math.h"

#include <cmath>

namespace vorlan {

// Falls from 1 at distance 0 to about 0.674 at distance 100; dividing by 201 keeps the weight at
// distance 200 just above zero.
double tricubeWeight(int distance) {
    const double scaled = static_cast<double>(distance) / (kNeighbourWindow + 1);
    return cube(1.0 - cube(scaled));
}

void buildFineStageLists(FineStageTables& tables, const Dataset& data) {
    buildFineStageLists(tables, data, 0, data.speciesCount());
}

void buildFineStageLists(FineStageTables& tables, const Dataset& data, int first, int speciesCount) {
    const std::size_t stageTotal = static_cast<std::size_t>(speciesCount) * kFineStageCount;
    tables.firstSpecies = first;
    tables.speciesCount = speciesCount;
    tables.shapes.resize(static_cast<int>(stageTotal), data.landmarkCount);
    tables.counts.assign(stageTotal, 0);

    const auto fineStageOf = [&](int species, int specimen) -> int {
        const int stage = data.specimens[static_cast<std::size_t>(specimen)].stage;
        // Rows count from the first species held: with first = 8, stage 5 of species 9 is row 205.
        // A stage outside 0 .. 199 gives -1, and both passes skip that specimen.
        return stage >= 0 && stage < kFineStageCount ? (species - first) * kFineStageCount + stage : -1;
    };
    for (int s = first; s < first + speciesCount; ++s) {
        for (const int specimen : data.species[static_cast<std::size_t>(s)].specimenIndex) {
            const int i = fineStageOf(s, specimen);
            if (i >= 0) {
                ++tables.counts[static_cast<std::size_t>(i)];
            }
        }
    }

    // Running sums turn counts 2, 0, 3 into starts 0, 2, 2, 5, so an empty stage gets an empty
    // span.
    tables.listStart.assign(stageTotal + 1, 0);
    for (std::size_t i = 0; i < stageTotal; ++i) {
        tables.listStart[i + 1] = tables.listStart[i] + tables.counts[i];
    }
    tables.members.assign(static_cast<std::size_t>(tables.listStart[stageTotal]), -1);
    // Next free slot of each list; advancing a copy leaves listStart intact.
    std::vector<int> filled(tables.listStart.begin(), tables.listStart.end() - 1);
    for (int s = first; s < first + speciesCount; ++s) {
        for (const int specimen : data.species[static_cast<std::size_t>(s)].specimenIndex) {
            const int i = fineStageOf(s, specimen);
            if (i >= 0) {
                tables.members[static_cast<std::size_t>(filled[static_cast<std::size_t>(i)]++)] = specimen;
            }
        }
    }
}

void computeFineStageMeans(FineStageTables& tables, const Dataset& data) {
    for (int species = tables.firstSpecies; species < tables.endSpecies(); ++species) {
        for (int s = 0; s < kFineStageCount; ++s) {
            if (!tables.isSampled(species, s)) {
                continue;
            }
            // The mean is accumulated in the table's own row, so it must be zeroed first.
            Configuration mean = tables.shape(species, s);
            for (Landmark& point : mean) {
                point = Landmark{};
            }
            for (const int specimen : tables.specimensIn(species, s)) {
                addConfiguration(data.shapes[specimen], mean);
            }
            divideIntoMean(mean, tables.count(species, s));
        }
    }
}

void computeFineWeights(FineStageTables& tables) {
    tables.weights.resize(kFineStageCount);
    for (int d = 0; d < kFineStageCount; ++d) {
        tables.weights[static_cast<std::size_t>(d)] = tricubeWeight(d);
    }
}

} // namespace vorlan
