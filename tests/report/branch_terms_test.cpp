/*
 * Checks the words the report uses for a branch's timing change and the marks on clades that rest
 * on a species never resampled. A term follows from the side and the sign of the change, while a
 * mark starts at a flagged species and climbs to the root. The inputs are built by hand, so no
 * analysis runs.
 */
#include "report/branch_terms.h"

#include "results/writer_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorlan;
using namespace vorlan::testing;

TEST(HeterochronyTerms, NameEachSideByItsDirection) {
    struct Case {
        int side;
        int change;
        const char* term;
        bool peramorphic;
    };
    // An earlier onset or a later offset is peramorphic, so the sign that counts flips between the
    // sides: -2 at the onset and 3 at the offset both give true. Zero has no term and gives false.
    const Case cases[] = {
        {kOnsetSide, -2, "predisplacement", true},
        {kOnsetSide, 1, "postdisplacement", false},
        {kOffsetSide, 3, "hypermorphosis", true},
        {kOffsetSide, -1, "progenesis", false},
        {kOnsetSide, 0, "", false},
        {kOffsetSide, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " " + std::to_string(c.change));
        EXPECT_EQ(heterochronyTerm(c.side, c.change), c.term);
        EXPECT_EQ(isPeramorphic(c.side, c.change), c.peramorphic);
    }
    // The pair is {onset, offset}; an unchanged side drops out together with its separator.
    EXPECT_EQ(heterochronyTerms({1, 1}), "postdisplacement, hypermorphosis");
    EXPECT_EQ(heterochronyTerms({0, -2}), "progenesis");
    EXPECT_EQ(heterochronyTerms({0, 0}), "");
}

// "(A ((B C) D))" with C known from its youngest and oldest specimens only: C's branch and every
// branch above it rest on it; A's, B's and D's do not.
TEST(NeverResampledClades, FlagTheSpeciesAndEveryNodeAboveIt) {
    const RunSettings settings;
    const Dataset data = datasetOfSpecies({"A", "B", "C", "D"}, 3, 2);
    const Tree tree = fourSpeciesTree();
    const AncestralReconstruction reconstruction = emptyReconstruction(7, 6, 3);
    // No branch changes here, so the flags can come only from the tree and the sampling.
    const BranchChanges changes(7, {0, 0});
    const std::vector<std::string> labels(7);
    const BranchSupport support;
    std::vector<SpeciesSampling> sampling(4);
    for (std::size_t s = 0; s < 4; ++s) {
        sampling[s].name = data.species[s].name;
    }
    sampling[2].neverResampled = true;
    ReportInput input{.settings = settings,
                      .data = data,
                      .tree = tree,
                      .reconstruction = reconstruction,
                      .branchChange = changes,
                      .nodeLabels = labels,
                      .support = support,
                      .sampling = sampling};
    // Indices 0 to 3 are A to D, 4 is the root, 5 is ((B C) D) and 6 is (B C): the flag at 2
    // climbs through 6, 5 and 4.
    EXPECT_EQ(neverResampledClades(input), (std::vector<bool>{false, false, true, false, true, true, true}));
    EXPECT_EQ(neverResampledSpecies(input), std::vector<std::string>{"C"});

    // Without sampling the result still has one entry per node, all false.
    const ReportInput unknown{.settings = settings,
                              .data = data,
                              .tree = tree,
                              .reconstruction = reconstruction,
                              .branchChange = changes,
                              .nodeLabels = labels,
                              .support = support};
    EXPECT_EQ(neverResampledClades(unknown), std::vector<bool>(7, false));
}

} // namespace
