/*
 * Puts into words what lies behind a branch's numbers: the heterochrony terms of its stage
 * changes, and flags and footnotes for species whose sampling limits what can be concluded. The
 * flags and notes are drawn from input.sampling, where a species' position is also its node number
 * in the tree. The never-resampled flag spreads from a species to all its ancestors, while the
 * narrow-sampling flag stays on the species' own node. Without sampling data every flag is false
 * and both notes are empty.
 */
#include "report/branch_terms.h"

#include <cstddef>

namespace vorlan {

// The same sign means opposite things on the two sides: -2 is "predisplacement" at the onset but
// "progenesis" at the offset. Any side other than kOnsetSide is taken as the offset.
std::string_view heterochronyTerm(int side, int change) {
    if (change == 0) {
        return {};
    }
    if (side == kOnsetSide) {
        return change < 0 ? "predisplacement" : "postdisplacement";
    }
    return change > 0 ? "hypermorphosis" : "progenesis";
}

// Must keep to the signs used in heterochronyTerm: starting earlier or ending later is what
// extends an ontogeny.
bool isPeramorphic(int side, int change) {
    return side == kOnsetSide ? change < 0 : change > 0;
}

std::string heterochronyTerms(const std::array<int, 2>& change) {
    std::string terms;
    // The side constants double as indexes into `change`. An onset change of -1 with an offset
    // change of 2 gives "predisplacement, hypermorphosis"; with an onset change of 0 the separator
    // goes as well.
    for (const int side : {kOnsetSide, kOffsetSide}) {
        const std::string_view term = heterochronyTerm(side, change[static_cast<std::size_t>(side)]);
        if (!term.empty()) {
            terms += (terms.empty() ? "" : ", ") + std::string(term);
        }
    }
    return terms;
}

std::vector<bool> neverResampledClades(const ReportInput& input) {
    const Tree& tree = input.tree;
    std::vector<bool> flagged(static_cast<std::size_t>(tree.nodeCount), false);
    // Both limits are needed: the sampling list may be empty, and an entry past the terminals
    // would be the number of an inner node.
    for (std::size_t s = 0; s < input.sampling.size() && static_cast<int>(s) < tree.terminalCount; ++s) {
        if (!input.sampling[s].neverResampled) {
            continue;
        }
        // Climbs from the species to the root, flagging both ends, and stops at a negative parent.
        // A clade is therefore flagged as soon as one species in it is never resampled.
        for (int node = static_cast<int>(s); node >= 0; node = tree.parent[static_cast<std::size_t>(node)]) {
            flagged[static_cast<std::size_t>(node)] = true;
        }
    }
    return flagged;
}

std::vector<std::string> neverResampledSpecies(const ReportInput& input) {
    std::vector<std::string> names;
    for (const SpeciesSampling& species : input.sampling) {
        if (species.neverResampled) {
            names.push_back(species.name);
        }
    }
    return names;
}

std::string neverResampledNote(const ReportInput& input) {
    const std::vector<std::string> names = neverResampledSpecies(input);
    if (names.empty()) {
        return {};
    }
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Chooses the separator by position: one name stands alone, two give "A and B", three give
        // "A, B and C".
        list += i == 0 ? "" : i + 1 == names.size() ? " and " : ", ";
        list += names[i];
    }
    const bool one = names.size() == 1;
    // Appended piece by piece: g++ 12 at -O3 warns falsely about a chain of temporary strings here.
    std::string note(kNeverResampledMark);
    note += " The support of this branch rests on ";
    note += list;
    note += one ? ", which is" : ", which are";
    note += " known only from a youngest and an oldest specimen. Resampling keeps those two in every "
            "replicate, so it never varies ";
    note += one ? "this species' data" : "these species' data";
    note += ": the support shown reads higher than the data warrant.";
    return note;
}

// Inner nodes, negative numbers and species without a sampling entry give false. The test for a
// negative node comes before `s` is used, as the cast would turn it into a huge index.
bool isNarrowlySampled(const ReportInput& input, int node) {
    const auto s = static_cast<std::size_t>(node);
    return node >= 0 && s < input.sampling.size() && node < input.tree.terminalCount &&
           input.sampling[s].narrowSampling;
}

std::vector<bool> narrowlySampledBranches(const ReportInput& input) {
    std::vector<bool> flagged(static_cast<std::size_t>(input.tree.nodeCount), false);
    for (int node = 0; node < input.tree.nodeCount; ++node) {
        // Nothing is passed on to ancestors, unlike in neverResampledClades: the ages collected
        // for a species bear on the onset and offset of its own branch.
        flagged[static_cast<std::size_t>(node)] = isNarrowlySampled(input, node);
    }
    return flagged;
}

std::string narrowSamplingNote(const ReportInput& input) {
    std::vector<std::string> names;
    for (const SpeciesSampling& species : input.sampling) {
        if (species.narrowSampling) {
            names.push_back(species.name);
        }
    }
    if (names.empty()) {
        return {};
    }
    const std::size_t count = names.size();
    std::string list;
    for (std::size_t i = 0; i < count; ++i) {
        list += i == 0 ? "" : i + 1 == count ? " and " : ", ";
        list += names[i];
    }
    std::string note(kNarrowSamplingMark);
    note += " Sampled narrowly: ";
    note += list;
    note += count == 1 ? " was" : " were";
    note += " sampled over less than half the median age range of the species, or from an age after "
            "another species of its clade ends. Onset and offset are the youngest and oldest specimens "
            "collected, so a change at the onset or the offset of ";
    // The count is that of the flagged species, so the verb above and this ending agree with the
    // list.
    note += count == 1 ? "this species" : "these species";
    note += " may reflect which ages were collected, not development.";
    return note;
}

} // namespace vorlan
