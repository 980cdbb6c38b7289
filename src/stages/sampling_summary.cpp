/*
 * Judges how well the specimens of each species cover its age range, and words the doubts as
 * warnings. summariseSampling counts real specimens per stage of an already divided model; the
 * other functions work on that summary and not on the data. samplingResultWarnings joins the
 * warnings about counts and empty stages with those of markNarrowSampling, which also sets a flag
 * in the caller's summary. Summary entries stay in species order, which lets a terminal number of
 * the tree serve as an index into them.
 */
#include "stages/sampling_summary.h"

#include "core/text_format.h"
#include "stages/stage_division.h"

#include <algorithm>
#include <cstddef>

namespace vorlan {

// Stage numbers are zero-based and ascending; counts 3, 0, 2, 0 give stages 1 and 3.
std::vector<int> SpeciesSampling::interpolatedOnlyStages() const {
    std::vector<int> stages;
    for (std::size_t k = 0; k < realPerStage.size(); ++k) {
        if (realPerStage[k] == 0) {
            stages.push_back(static_cast<int>(k));
        }
    }
    return stages;
}

// The dataset must list its species in the same order as the model, because the species number is
// used to look up the stage bounds.
std::vector<SpeciesSampling> summariseSampling(const Dataset& asRead, const StageModel& model) {
    std::vector<SpeciesSampling> summary;
    const int lastStage = model.stageCount - 1;
    for (int s = 0; s < asRead.speciesCount(); ++s) {
        const Species& species = asRead.species[static_cast<std::size_t>(s)];
        SpeciesSampling sampling;
        sampling.name = species.name;
        sampling.specimenCount = species.specimenCount();
        sampling.youngest = species.minAge;
        sampling.oldest = species.maxAge;
        sampling.realPerStage.assign(static_cast<std::size_t>(model.stageCount), 0);
        // Holds until a specimen other than the recorded youngest and oldest turns up, so a
        // species with only those two, or with an empty list, keeps it.
        sampling.neverResampled = true;
        for (const int index : species.specimenIndex) {
            if (index != species.minAgeSpecimen && index != species.maxAgeSpecimen) {
                sampling.neverResampled = false;
            }
            const double age = asRead.specimens[static_cast<std::size_t>(index)].age;
            // The recorded oldest specimen goes to the last stage without consulting the bounds;
            // the others are placed by age.
            const int stage = index == species.maxAgeSpecimen ? lastStage : stageOfAge(model, s, age);
            // A negative stage means the age was not placed; such a specimen is counted in
            // specimenCount but in no stage, so the stage counts can add up to less.
            if (stage >= 0) {
                ++sampling.realPerStage[static_cast<std::size_t>(stage)];
            }
        }
        summary.push_back(std::move(sampling));
    }
    return summary;
}

namespace {

std::string stageList(const std::vector<int>& stages) {
    std::string list;
    for (const int stage : stages) {
        list += formatText("%s%i", list.empty() ? "" : " ", stage);
    }
    return list;
}

} // namespace

// A species sharing one age gets that single warning, as the remaining checks presuppose a
// division into stages. Any other species can get two, one for too few specimens and one naming
// its empty stages, for example "stages 2 3".
std::vector<std::string> samplingWarnings(const std::vector<SpeciesSampling>& summary) {
    std::vector<std::string> warnings;
    for (const SpeciesSampling& species : summary) {
        const char* name = species.name.c_str();
        if (species.sharesOneAge()) {
            warnings.push_back(
                formatText("%s: every specimen has the age %g, so its ontogeny cannot be divided into stages",
                           name, species.youngest));
            continue;
        }
        if (species.specimenCount < kFewestSoundSpecimens) {
            warnings.push_back(formatText("%s: %i specimens, fewer than the %i stages", name,
                                          species.specimenCount, kAnalysisStageCount));
        }
        const std::vector<int> interpolated = species.interpolatedOnlyStages();
        if (!interpolated.empty()) {
            warnings.push_back(formatText("%s: no real specimen in stage%s %s, filled by interpolation only",
                                          name, interpolated.size() > 1 ? "s" : "",
                                          stageList(interpolated).c_str()));
        }
    }
    return warnings;
}

namespace {

// Needs at least one species, which the caller ensures by returning early on an empty summary.
// Ranges 2, 4, 6, 10 give (4 + 6) / 2 = 5. Species sharing one age are counted in as well.
double medianRange(const std::vector<SpeciesSampling>& summary) {
    std::vector<double> ranges;
    for (const SpeciesSampling& species : summary) {
        ranges.push_back(species.oldest - species.youngest);
    }
    std::sort(ranges.begin(), ranges.end());
    const std::size_t n = ranges.size();
    return n % 2 == 1 ? ranges[n / 2] : (ranges[n / 2 - 1] + ranges[n / 2]) / 2.0;
}

// The species below the parent of terminal s, other than s.
std::vector<int> cladeMates(const Tree& tree, int s) {
    // Walks the whole subtree under the parent with an explicit stack, so nested terminals count
    // too: in ((A,B),C) the mates of C are A and B, while A has only B. Terminal s must have a
    // parent.
    std::vector<int> mates;
    const int parent = tree.parent[static_cast<std::size_t>(s)];
    std::vector<int> stack{parent};
    while (!stack.empty()) {
        const int node = stack.back();
        stack.pop_back();
        if (tree.isTerminal(node)) {
            if (node != s) {
                mates.push_back(node);
            }
            continue;
        }
        for (const int child : tree.children(node)) {
            stack.push_back(child);
        }
    }
    // The walk order depends on the stack; sorting makes the caller test the mates by ascending
    // species number.
    std::sort(mates.begin(), mates.end());
    return mates;
}

constexpr const char* kNarrowMeaning = "its onset or offset change may reflect which ages were collected, "
                                       "not development";

} // namespace

ResultWarnings markNarrowSampling(std::vector<SpeciesSampling>& summary, const Tree& tree) {
    ResultWarnings warnings;
    if (summary.empty()) {
        return warnings;
    }
    const double median = medianRange(summary);
    // Terminal numbers are used as summary indices, so the clade test runs only if the tree has
    // one terminal per species; more than one node is needed for a terminal to have a parent.
    const bool treeKnown = tree.terminalCount == static_cast<int>(summary.size()) && tree.nodeCount > 1;
    for (std::size_t s = 0; s < summary.size(); ++s) {
        SpeciesSampling& species = summary[s];
        if (species.sharesOneAge()) {
            continue; // no ontogeny at all: samplingWarnings says so
        }
        const double range = species.oldest - species.youngest;
        std::string why;
        // The range test comes first and the clade test runs only if it finds nothing, so a
        // species gets at most one narrow-sampling warning.
        if (range < kNarrowRangeShare * median) {
            why = formatText(
                "sampled from age %g to %g, less than half the median age range of the species (%g)",
                species.youngest, species.oldest, median);
        } else if (treeKnown) {
            for (const int mate : cladeMates(tree, static_cast<int>(s))) {
                const SpeciesSampling& other = summary[static_cast<std::size_t>(mate)];
                // Strict and one-sided: a youngest age of 12 against a mate's oldest of 10 is
                // flagged, equal ages are not, and the mate is not flagged for being the younger
                // one. The first such mate is named and ends the search.
                if (species.youngest > other.oldest) {
                    why = formatText("its youngest specimen (age %g) is older than the oldest of %s (%g), a "
                                     "species of its clade",
                                     species.youngest, other.name.c_str(), other.oldest);
                    break;
                }
            }
        }
        if (!why.empty()) {
            species.narrowSampling = true;
            warnings.push_back({species.name + ": " + why + ": " + kNarrowMeaning});
        }
    }
    return warnings;
}

// The flags set by markNarrowSampling remain in the summary after the call. Its warnings follow
// all those of samplingWarnings, so the list is not grouped by species.
ResultWarnings samplingResultWarnings(std::vector<SpeciesSampling>& summary, const Tree& tree) {
    ResultWarnings warnings;
    for (std::string& text : samplingWarnings(summary)) {
        warnings.push_back({std::move(text)});
    }
    for (ResultWarning& warning : markNarrowSampling(summary, tree)) {
        warnings.push_back(std::move(warning));
    }
    return warnings;
}

} // namespace vorlan
