// What the page and the table of changes say about a branch beyond its numbers: the heterochrony
// term of each side's change (Alberch, Gould, Oster & Wake 1979), and whether its support rests on
// a species whose specimens resampling never varies.
#pragma once

#include "report/report_input.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

// The term for a change of `change` stages on side kOnsetSide or kOffsetSide: onset earlier
// "predisplacement", onset later "postdisplacement", offset later "hypermorphosis", offset
// earlier "progenesis"; empty for no change. Changes of rate are not coded.
std::string_view heterochronyTerm(int side, int change);

// Predisplacement and hypermorphosis make a descendant's ontogeny go beyond its ancestor's
// (peramorphic); postdisplacement and progenesis stop it short (paedomorphic). False for no change.
bool isPeramorphic(int side, int change);

// The terms of both sides of a branch, onset first, joined by ", "; empty when neither changed.
std::string heterochronyTerms(const std::array<int, 2>& change);

// Per node: whether the node is, or has below it, a species whose specimens resampling never
// varies (it keeps every species' youngest and oldest in every replicate, so a species with no
// other specimen is the same in all of them). The support of the branch above such a node is
// then partly measured on data that never changed. All false when the sampling is not known.
std::vector<bool> neverResampledClades(const ReportInput& input);

// The names of those species, in species order.
std::vector<std::string> neverResampledSpecies(const ReportInput& input);

// The mark beside such a branch's support, on the tree and in the branch table.
inline constexpr std::string_view kNeverResampledMark = "\u2020";

// The footnote that the mark refers to, plain text (escape it for the page): which species and
// why their branches' support reads higher than the data warrant. Empty when there is none.
std::string neverResampledNote(const ReportInput& input);

// Per node: whether the node is a species sampled narrowly (over a short age range, or starting
// after another species of its clade ends): its branch's onset or offset change may come from the
// ages collected. All false when the sampling is not known.
std::vector<bool> narrowlySampledBranches(const ReportInput& input);
// The same for one node, for callers that ask node by node.
bool isNarrowlySampled(const ReportInput& input, int node);

// The mark beside such a species, in the branch table and the data table.
inline constexpr std::string_view kNarrowSamplingMark = "\u2021";

// The footnote of that mark, plain text: which species and what their changes may reflect. Empty
// when there is none.
std::string narrowSamplingNote(const ReportInput& input);

} // namespace vorlan
