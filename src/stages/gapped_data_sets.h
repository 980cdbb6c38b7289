// Gapped data sets: copies of the prepared specimens in the TPS layout, from which the specimens
// lying inside six random age gaps per species are left out, for running the analysis again to
// see how gaps in the sampling of the ontogenies move its results.
#pragma once

#include "core/random_generator.h"
#include "data/dataset.h"

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vorlan {

inline constexpr int kGappedDataSetCount = 100;
inline constexpr int kGapsPerSpecies = 6;
inline constexpr int kGapDrawCount = 3000;
// Species 0 and 1 keep every specimen; later species lose those inside their gaps.
inline constexpr int kFirstGappedSpecies = 2;

struct AgeGap {
    double start = 0.0;
    double end = 0.0;
};

using GapSet = std::array<AgeGap, kGapsPerSpecies>;

// "<N>_<k>_ONEsps_gapped_frag.tps", in the current folder.
std::string gappedDataSetName(int gappingFactor, int dataSet);

// The length of all six gaps together: the range divided by N when N is below 10, N per cent
// of the range otherwise.
double totalGapLength(double minAge, double maxAge, int gappingFactor);

// One data set's draws: kGapDrawCount values 0 .. 99, each the generator's next value modulo 100.
std::vector<int> drawGapPositions(RandomGenerator& random);

// Six gaps of totalLength / 6 inside [minAge, maxAge] that do not overlap, each starting at the
// fraction draw / 100 of the range; nothing when no start offset into the draws gives six.
std::optional<GapSet> placeGaps(double minAge, double maxAge, double totalLength,
                                const std::vector<int>& draws);

// Whether six gaps of the factor fit in the range at all, whatever the draws: some gapping factors
// (1, and from about 96 up) leave no room for six gaps that do not overlap, and every data set is
// then abandoned.
bool gapsCanFit(double minAge, double maxAge, int gappingFactor);

// A RunError naming the first species in which six gaps of the factor cannot fit: no gapped data
// set can be made then.
void requireGapsFit(const Dataset& data, int gappingFactor);

// Writes one gapped data set species by species. When a species' gaps cannot be placed the data
// set is abandoned: it keeps the species written before, and false is returned.
bool writeGappedDataSet(std::ostream& out, const Dataset& data, int gappingFactor,
                        const std::vector<int>& draws);

} // namespace vorlan
