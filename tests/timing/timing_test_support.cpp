/*
 * Builds the inputs of timing tests in memory: a binary tree parsed from text, a data set with its
 * stage model, and an analysis with given costs. The data builder first creates the specimens of
 * each species, then goes over the species again to set stage bounds from the age range, give each
 * specimen a stage and average the shapes per stage. Shape depends on developmental time alone, so
 * species with different windows differ just in the part of the sequence they cover.
 */
#include "timing_test_support.h"

#include "core/table_index.h"

#include <cctype>
#include <cstddef>
#include <functional>

namespace vorlan::testing {

namespace {

// Counts a number at its first digit, so "(10,11)" gives 2 and not 4.
int countTerminals(const std::string& text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])) &&
            (i == 0 || !std::isdigit(static_cast<unsigned char>(text[i - 1])))) {
            ++count;
        }
    }
    return count;
}

} // namespace

// Needs a strictly binary, balanced text whose terminals are numbered 0 to n-1, because the
// numbers index the arrays. For "((0,1),(2,(3,4)))" there are 5 terminals and 9 nodes: root 5,
// then 6 for (0,1), 7 for (2,(3,4)) and 8 for (3,4).
Tree makeTree(const std::string& text) {
    Tree tree;
    tree.terminalCount = countTerminals(text);
    tree.nodeCount = 2 * tree.terminalCount - 1;
    tree.internalCount = tree.nodeCount - tree.terminalCount;
    tree.parent.assign(at(tree.nodeCount), -1);
    tree.firstChild.assign(at(tree.nodeCount), kNoChild);
    tree.nextSibling.assign(at(tree.nodeCount), kNoChild);
    int nextInternal = tree.terminalCount;
    std::size_t pos = 0;
    std::function<int()> readNode = [&]() -> int {
        while (text[pos] == ' ' || text[pos] == ',') {
            ++pos;
        }
        if (text[pos] != '(') {
            int number = 0;
            while (std::isdigit(static_cast<unsigned char>(text[pos]))) {
                number = number * 10 + (text[pos++] - '0');
            }
            return number;
        }
        ++pos;
        // The number is taken before the children are read, which gives the root the first
        // internal number.
        const int node = nextInternal++;
        const int a = readNode();
        const int b = readNode();
        while (text[pos] != ')') {
            ++pos;
        }
        ++pos;
        tree.parent[at(a)] = node;
        tree.parent[at(b)] = node;
        // The child with the lower number comes first, whatever the order in the text.
        const int first = a < b ? a : b;
        tree.firstChild[at(node)] = first;
        tree.nextSibling[at(first)] = a < b ? b : a;
        // Added after both subtrees, so children precede parents: 6, 8, 7, 5 in the example above.
        tree.nodeOrder.push_back(node);
        return node;
    };
    readNode();
    return tree;
}

// Needs at least two specimens per species, as the age step divides by one less, and enough of
// them to put one in every stage.
PlantedData makePlantedData(const std::vector<OntogenyWindow>& windows, int specimensPerSpecies) {
    constexpr int kLandmarks = 3;
    const int K = kAnalysisStageCount;
    const int S = static_cast<int>(windows.size());
    PlantedData planted;
    Dataset& data = planted.data;
    data.landmarkCount = kLandmarks;
    data.dimensionCount = 2;
    data.shapes.resize(0, kLandmarks);
    for (int i = 0; i < S; ++i) {
        Species species;
        species.name = "species" + std::to_string(i);
        species.id = i;
        const OntogenyWindow& window = windows[at(i)];
        species.minAge = window.start;
        species.maxAge = window.end;
        for (int m = 0; m < specimensPerSpecies; ++m) {
            const double t = window.start + (window.end - window.start) * m / (specimensPerSpecies - 1);
            // Shapes and specimens grow together, so one index serves both tables in the second
            // pass.
            const int index = data.shapes.append();
            Configuration shape = data.shapes[index];
            for (int l = 0; l < kLandmarks; ++l) {
                shape[at(l)].x = l + 0.10 * t * (l + 1);
                shape[at(l)].y = 2.0 * l - 0.05 * t * t;
            }
            Specimen specimen;
            specimen.age = t;
            specimen.speciesIndex = i;
            specimen.specimenNumber = index;
            data.specimens.push_back(specimen);
            species.specimenIndex.push_back(index);
        }
        species.minAgeSpecimen = species.specimenIndex.front();
        species.maxAgeSpecimen = species.specimenIndex.back();
        data.species.push_back(species);
    }
    data.specimensRead = static_cast<int>(data.specimens.size());
    data.configurationCount = data.specimensRead;

    StageModel& stages = planted.stages;
    stages.stageCount = K;
    stages.speciesCount = S;
    stages.bounds.assign(at(S * (K + 1)), 0.0);
    stages.means.resize(S * K, kLandmarks);
    for (int i = 0; i < S; ++i) {
        Species& species = data.species[at(i)];
        const double width = (species.maxAge - species.minAge) / K;
        for (int k = 0; k <= K; ++k) {
            stages.bound(i, k) = species.minAge + k * width;
        }
        // Set again from the maximum itself, since k * width may round to slightly beside it.
        stages.bound(i, K) = species.maxAge;
        std::vector<int> count(at(K), 0);
        for (const int index : species.specimenIndex) {
            Specimen& specimen = data.specimens[at(index)];
            const double age = specimen.age;
            specimen.stage = -1;
            // Assigned directly, which also makes the search below stop before its first step.
            if (index == species.maxAgeSpecimen) {
                specimen.stage = K - 1;
            }
            for (int k = 0; k < K && specimen.stage < 0; ++k) {
                // Stage 0 includes its lower bound, otherwise the youngest specimen would find no
                // stage. An age equal to bound 1 goes to stage 0, not stage 1.
                const bool aboveLower = k == 0 ? stages.bound(i, k) <= age : stages.bound(i, k) < age;
                if (aboveLower && age <= stages.bound(i, k + 1)) {
                    specimen.stage = k;
                }
            }
            const Configuration sum = stages.mean(i, specimen.stage);
            const ConstConfiguration shape = data.shapes[index];
            for (int l = 0; l < kLandmarks; ++l) {
                // The view writes into the table of means, which holds sums until the division
                // below.
                sum[at(l)].x += shape[at(l)].x;
                sum[at(l)].y += shape[at(l)].y;
            }
            ++count[at(specimen.stage)];
        }
        for (int k = 0; k < K; ++k) {
            for (Landmark& point : stages.mean(i, k)) {
                point.x /= count[at(k)];
                point.y /= count[at(k)];
            }
        }
    }
    return planted;
}

// Entry i * S + j is the cost of pair (i, j): with three species, pair (1, 2) takes entry 5.
TimingAnalysis makeCostMatrix(int speciesCount, const std::vector<double>& chosenCosts) {
    TimingAnalysis analysis;
    preparePairTable(analysis, speciesCount, kAnalysisStageCount);
    for (int i = 0; i < speciesCount; ++i) {
        for (int j = 0; j < speciesCount; ++j) {
            analysis.chosenCost(i, j) = chosenCosts[at(i * speciesCount + j)];
        }
    }
    return analysis;
}

} // namespace vorlan::testing
