// Narrow sampling: the species whose onset or offset may reflect the ages collected.
#include "stages/sampling_summary.h"

#include "timing/timing_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlan {
namespace {

std::vector<SpeciesSampling> sampled(const std::vector<std::pair<double, double>>& ranges) {
    std::vector<SpeciesSampling> summary;
    for (std::size_t s = 0; s < ranges.size(); ++s) {
        SpeciesSampling species;
        species.name = std::string(1, static_cast<char>('A' + s));
        species.specimenCount = 10;
        species.youngest = ranges[s].first;
        species.oldest = ranges[s].second;
        summary.push_back(species);
    }
    return summary;
}

// ((A,B),(C,D)): A's clade is A and B.
TEST(NarrowSampling, MarksShortRangesAndSpeciesStartingAfterACladeMateEnds) {
    const Tree tree = testing::makeTree("((0,1),(2,3))");
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> ranges;
        std::vector<bool> narrow;
        std::string firstWarning;
    };
    const std::vector<Case> cases = {
        {"even sampling", {{0, 100}, {5, 90}, {0, 80}, {10, 100}}, {false, false, false, false}, ""},
        // Median range 75: B's 30 is under half of it, C's 50 is not.
        {"a short range",
         {{0, 100}, {70, 100}, {0, 50}, {0, 100}},
         {false, true, false, false},
         "B: sampled from age 70 to 100, less than half the median age range of the species (75): its onset "
         "or offset change may reflect which ages were collected, not development"},
        // B's youngest (70) comes after A's oldest (60); D is younger than C's oldest, so not marked.
        {"after a clade mate",
         {{0, 60}, {70, 140}, {0, 70}, {30, 100}},
         {false, true, false, false},
         "B: its youngest specimen (age 70) is older than the oldest of A (60), a species of its clade: its "
         "onset or offset change may reflect which ages were collected, not development"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SpeciesSampling> summary = sampled(c.ranges);
        const ResultWarnings warnings = markNarrowSampling(summary, tree);
        for (std::size_t s = 0; s < summary.size(); ++s) {
            EXPECT_EQ(summary[s].narrowSampling, c.narrow[s]) << summary[s].name;
        }
        EXPECT_EQ(warnings.size(), c.firstWarning.empty() ? 0u : 1u);
        if (!warnings.empty()) {
            EXPECT_EQ(warnings.front().text, c.firstWarning);
        }
    }
}

// A tree that could not be read leaves only the range test.
TEST(NarrowSampling, WithoutATreeTestsTheRangeOnly) {
    std::vector<SpeciesSampling> summary = sampled({{0, 60}, {70, 140}, {0, 70}, {30, 32}});
    const ResultWarnings warnings = markNarrowSampling(summary, Tree{});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(summary[3].narrowSampling);
    EXPECT_FALSE(summary[1].narrowSampling);
}

} // namespace
} // namespace vorlan
