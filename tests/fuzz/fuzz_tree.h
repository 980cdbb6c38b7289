// The species and the tree that the targets of the tree reader and of TNT's logs read against:
// five species A to E and the tree ((A B) (C (D E))), with TNT's node numbers equal to ours, three
// landmarks in two dimensions and eight aligned stages, every one covered by every node.
#pragma once

#include "data/dataset.h"
#include "data/tree.h"
#include "data/tree_reader.h"
#include "results/reconstruction.h"

#include <numeric>
#include <sstream>

namespace vorlan::fuzzing {

inline Dataset fiveSpecies(int landmarkCount, int dimensionCount) {
    Dataset data;
    data.landmarkCount = landmarkCount;
    data.dimensionCount = dimensionCount;
    data.shapes.resize(0, landmarkCount);
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        Species species;
        species.name = name;
        species.id = static_cast<int>(data.species.size());
        data.species.push_back(species);
    }
    return data;
}

inline Tree fiveSpeciesTree(const Dataset& data) {
    std::istringstream text("tread\n((A B) (C (D E)));\n");
    return readTree(text, "fuzz.tre", data);
}

struct LogSetting {
    static constexpr int kLandmarks = 3;
    static constexpr int kStages = 8;

    Dataset data = fiveSpecies(kLandmarks, 2);
    Tree tree = fiveSpeciesTree(data);
    ConfigurationTable speciesStages{5 * kStages, kLandmarks};

    AncestralReconstruction reconstruction() const {
        AncestralReconstruction r;
        const auto nodes = static_cast<std::size_t>(tree.nodeCount);
        r.tntToNode.resize(nodes);
        std::iota(r.tntToNode.begin(), r.tntToNode.end(), 0);
        r.nodeToTnt = r.tntToNode;
        r.onsetPosition.assign(nodes, 0.0);
        r.offsetPosition.assign(nodes, kStages);
        return r;
    }
};

} // namespace vorlan::fuzzing
