// Small builders for the timing tests: trees from a parenthetical text of terminal numbers, and
// data sets of species whose ontogenies are windows of one shared sequence of shapes.
#pragma once

#include "data/dataset.h"
#include "data/tree.h"
#include "stages/stage_model.h"
#include "timing/timing_analysis.h"

#include <string>
#include <vector>

namespace vorlan::testing {

// "((0,1),(2,3))": terminals by number; internal nodes numbered from S in the order of their
// opening parentheses, the root S; nodeOrder children first.
Tree makeTree(const std::string& text);

// A species whose ontogeny covers developmental times start .. end of the shared sequence.
struct OntogenyWindow {
    double start = 0.0;
    double end = 8.0;
};

// `specimensPerSpecies` specimens per species at evenly spaced ages start .. end (the age is the
// developmental time), 2D shapes that move steadily with time, stages and stage means by the
// plain formulas: bound[k] = min + k * width with bound[K] = max; stage 0 closed, later stages
// open below; the oldest specimen in the last stage.
struct PlantedData {
    Dataset data;
    StageModel stages;
};
PlantedData makePlantedData(const std::vector<OntogenyWindow>& windows, int specimensPerSpecies);

// A pair table of S species with the given chosen costs (row-major S x S) and kinds all AsIs.
TimingAnalysis makeCostMatrix(int speciesCount, const std::vector<double>& chosenCosts);

} // namespace vorlan::testing
