#include "stages/gapped_data_sets.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "data/tps_writer.h"

#include <cstddef>
#include <string_view>

namespace vorlan {

namespace {

bool overlapsEarlierGap(const GapSet& gaps, int count, const AgeGap& gap) {
    for (int h = 0; h < count; ++h) {
        const AgeGap& earlier = gaps[static_cast<std::size_t>(h)];
        const bool startInside = gap.start >= earlier.start && gap.start <= earlier.end;
        const bool endInside = gap.end >= earlier.start && gap.end <= earlier.end;
        if (startInside || endInside) {
            return true;
        }
    }
    return false;
}

// Bounds belong to no gap: a specimen aged exactly at a gap's start or end stays.
bool insideAnyGap(const GapSet& gaps, double age) {
    for (const AgeGap& gap : gaps) {
        if (age > gap.start && age < gap.end) {
            return true;
        }
    }
    return false;
}

bool leftOut(int speciesIndex, const Species& species, const GapSet& gaps, int record, double age) {
    if (speciesIndex < kFirstGappedSpecies) {
        return false;
    }
    if (record == species.minAgeSpecimen || record == species.maxAgeSpecimen) {
        return false;
    }
    return insideAnyGap(gaps, age);
}

// Labels read from a TPS file keep their line end and interpolated ones have none: the line end
// is written here, so every identifier ends its own line and the age line follows it.
std::string_view labelText(const std::string& label) {
    std::string_view text = label;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

void writeSpecimenRecord(std::ostream& out, const Dataset& data, const Species& species, int record) {
    const std::size_t index = static_cast<std::size_t>(record);
    writeTpsLandmarks(out, data.shapes[record], data.dimensionCount);
    const std::string_view label = labelText(data.specimens[index].label);
    printText(out, "ID=%s/%.*s\n", species.name.c_str(), static_cast<int>(label.size()), label.data());
    printText(out, "Age=%f\n", data.specimens[index].age);
}

} // namespace

std::string gappedDataSetName(int gappingFactor, int dataSet) {
    return formatText("%i_%i_ONEsps_gapped_frag.tps", gappingFactor, dataSet);
}

double totalGapLength(double minAge, double maxAge, int gappingFactor) {
    if (gappingFactor < 10) {
        return (maxAge - minAge) / gappingFactor;
    }
    return (maxAge - minAge) * (gappingFactor / 100.0);
}

std::vector<int> drawGapPositions(RandomGenerator& random) {
    std::vector<int> draws(kGapDrawCount);
    for (int& draw : draws) {
        draw = random.next() % 100;
    }
    return draws;
}

// Gaps are drawn from the draws in order. A gap that would end past the range is drawn again; one
// that overlaps an earlier gap is replaced by the next draw. When the draws run out (the gap drawn
// from the last one is not used), placement starts over one draw further in.
std::optional<GapSet> placeGaps(double minAge, double maxAge, double totalLength,
                                const std::vector<int>& draws) {
    const double length = totalLength / kGapsPerSpecies;
    const int drawCount = static_cast<int>(draws.size());
    GapSet gaps{};
    for (int startOffset = 0; startOffset < drawCount; ++startOffset) {
        int g = 0;
        int p = startOffset;
        while (p < drawCount) {
            AgeGap gap;
            gap.start = minAge + (maxAge - minAge) * (draws[static_cast<std::size_t>(p)] / 100.0);
            gap.end = gap.start + length;
            ++p;
            if (p >= drawCount) {
                break;
            }
            if (gap.end > maxAge) {
                continue;
            }
            if (!overlapsEarlierGap(gaps, g, gap)) {
                gaps[static_cast<std::size_t>(g)] = gap;
                ++g;
                if (g == kGapsPerSpecies) {
                    return gaps;
                }
            }
        }
    }
    return std::nullopt;
}

// The draws 0, 1, ..., 99 in order place every gap at the first start free of the gaps before: if
// any draws place six gaps, these do.
bool gapsCanFit(double minAge, double maxAge, int gappingFactor) {
    std::vector<int> everyStart(100);
    for (std::size_t i = 0; i < everyStart.size(); ++i) {
        everyStart[i] = static_cast<int>(i);
    }
    return placeGaps(minAge, maxAge, totalGapLength(minAge, maxAge, gappingFactor), everyStart).has_value();
}

void requireGapsFit(const Dataset& data, int gappingFactor) {
    for (const Species& species : data.species) {
        if (!gapsCanFit(species.minAge, species.maxAge, gappingFactor)) {
            throw RunError(
                formatText("\nError. No gapped data set can be made: six gaps of factor %i do not fit "
                           "in the age range of species %s",
                           gappingFactor, species.name.c_str()));
        }
    }
}

bool writeGappedDataSet(std::ostream& out, const Dataset& data, int gappingFactor,
                        const std::vector<int>& draws) {
    for (int s = 0; s < data.speciesCount(); ++s) {
        const Species& species = data.species[static_cast<std::size_t>(s)];
        const std::optional<GapSet> gaps =
            placeGaps(species.minAge, species.maxAge,
                      totalGapLength(species.minAge, species.maxAge, gappingFactor), draws);
        if (!gaps) {
            return false;
        }
        for (const int record : species.specimenIndex) {
            const double age = data.specimens[static_cast<std::size_t>(record)].age;
            if (!leftOut(s, species, *gaps, record, age)) {
                writeSpecimenRecord(out, data, species, record);
            }
        }
    }
    return true;
}

} // namespace vorlan
