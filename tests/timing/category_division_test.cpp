/*
 * Checks how a species' age range is divided into categories for a supposed timing change and how
 * well the result fits a reference. The steps build on each other: the change gives the category
 * bounds, the bounds give each specimen a category, the specimens give category means, and the
 * means are compared with the reference means by distance. Ages double as x coordinates, so the
 * expected means can be worked out from the ages by hand.
 */
#include "timing/category_division.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlan {
namespace {

// The expected values rest on eight stages: category 7 is the last, and a range of 16 has bounds 2
// apart.
constexpr int K = 8;

// One species with the given ages and the ages as the x of a one-landmark shape; its range is
// min .. max of the ages and its stage bounds are the even ones.
struct OneSpecies {
    Dataset data;
    StageModel stages;
};

OneSpecies makeSpecies(const std::vector<double>& ages, double min, double max) {
    OneSpecies one;
    one.data.landmarkCount = 1;
    one.data.dimensionCount = 2;
    one.data.shapes.resize(static_cast<int>(ages.size()), 1);
    Species species;
    species.minAge = min;
    species.maxAge = max;
    for (std::size_t i = 0; i < ages.size(); ++i) {
        Specimen specimen;
        specimen.age = ages[i];
        one.data.specimens.push_back(specimen);
        one.data.shapes[static_cast<int>(i)][0].x = ages[i];
        species.specimenIndex.push_back(static_cast<int>(i));
    }
    one.data.species.push_back(species);
    one.stages.stageCount = K;
    one.stages.speciesCount = 1;
    for (int k = 0; k <= K; ++k) {
        one.stages.bounds.push_back(min + k * ((max - min) / K));
    }
    // Adding the full span to min can round to a value slightly off max, so the last bound is set
    // to max itself.
    one.stages.bounds[K] = max;
    return one;
}

struct BoundsCase {
    TimingChange change;
    int first;
    int last;
    double lower; // of the age span divided evenly
    double upper;
    // Set for pure onset stretches, whose bounds are computed downward from the upper end; the
    // others are computed upward from the lower end.
    bool fromUpperEnd;
};

TEST(CategoryBounds, DivideTheSpanOfEveryKindOfChange) {
    // Range 10 .. 26, so the stage bounds are B[s] = 10 + 2s.
    const OneSpecies one = makeSpecies({10.0, 26.0}, 10.0, 26.0);
    // A negative offset or positive onset removes categories and keeps the whole range: offset -2
    // leaves 0 to 5 over 10 to 26. The opposite signs keep the categories and shorten the range to
    // a stage bound: offset 2 ends at B[6] = 22, and onset -2 starts at B[2] = 14. A double
    // stretch applies both rules, one at each end.
    const BoundsCase cases[] = {
        {{ChangeKind::OffsetStretch, 0, -2}, 0, 5, 10.0, 26.0, false},
        {{ChangeKind::OffsetStretch, 0, 2}, 0, 7, 10.0, 22.0, false},
        {{ChangeKind::OnsetStretch, -2, 0}, 0, 7, 14.0, 26.0, true},
        {{ChangeKind::OnsetStretch, 2, 0}, 2, 7, 10.0, 26.0, true},
        {{ChangeKind::DoubleStretch, 2, -1}, 2, 6, 10.0, 26.0, false},
        {{ChangeKind::DoubleStretch, -2, -1}, 0, 6, 14.0, 26.0, false},
        {{ChangeKind::DoubleStretch, 1, 2}, 1, 7, 10.0, 22.0, false},
        {{ChangeKind::DoubleStretch, -1, 2}, 0, 7, 12.0, 22.0, false},
    };
    for (const BoundsCase& expected : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(expected.change.kind) << " onset "
                                        << expected.change.onset << " offset " << expected.change.offset);
        const CategoryBounds categories =
            setCategoryBounds(expected.change, one.data.species[0], one.stages, 0);
        ASSERT_EQ(categories.first, expected.first);
        ASSERT_EQ(categories.last, expected.last);
        const int n = expected.last - expected.first + 1;
        const double span = expected.upper - expected.lower;
        // There is one bound more than there are categories, so c runs up to n itself. In the
        // first case n is 6 and bound 1 is 10 + 16 / 6.
        for (int c = 0; c <= n; ++c) {
            // c times the span, then divided: the order decides the last bit.
            if (expected.fromUpperEnd) {
                EXPECT_EQ(categories.bound[static_cast<std::size_t>(expected.first + n - c)],
                          expected.upper - c * span / n);
            } else {
                EXPECT_EQ(categories.bound[static_cast<std::size_t>(expected.first + c)],
                          expected.lower + c * span / n);
            }
        }
    }
}

// In the expected list -1 stands for an age that falls in no category.
struct AssignmentCase {
    TimingChange change;
    std::vector<int> expected; // per age below
};

TEST(CategoryAssignment, OnlyCategoryZeroIsClosedBelow) {
    // Range 0 .. 16: B[s] = 2s.
    const std::vector<double> ages{0.0, 16.0 - 5 * 16.0 / 6, 4.0, 4.5, 12.0, 12.5, 16.0};
    const OneSpecies one = makeSpecies(ages, 0.0, 16.0);
    const AssignmentCase cases[] = {
        // Bounds 0, 4, 8, 12, 16.
        {{ChangeKind::OffsetStretch, 0, -4}, {0, 0, 0, 1, 2, 3, 3}},
        // Bounds 1.5 c up to B[6] = 12: older configurations fall outside.
        {{ChangeKind::OffsetStretch, 0, 2}, {0, 1, 2, 2, 7, -1, -1}},
        // Categories 2 .. 7 from 0: the minimum age is on the open lower bound of category 2.
        {{ChangeKind::OnsetStretch, 2, 0}, {-1, 2, 3, 3, 6, 6, 7}},
        // Categories 2 .. 5 over 0 .. 16 (bounds 0, 4, 8, 12, 16), the same open lower bound.
        {{ChangeKind::DoubleStretch, 2, -2}, {-1, 2, 2, 3, 4, 5, 5}},
    };
    for (const AssignmentCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "onset " << c.change.onset << " offset " << c.change.offset);
        const CategoryBounds categories = setCategoryBounds(c.change, one.data.species[0], one.stages, 0);
        std::vector<int> category;
        assignCategories(categories, one.data.species[0], one.data, category);
        EXPECT_EQ(category, c.expected);
    }
}

TEST(CategoryMeans, AverageEachCategoryAndRejectAnEmptyOne) {
    const OneSpecies dense = makeSpecies({0.0, 1.0, 5.0, 6.0, 10.0, 11.0, 15.0, 16.0}, 0.0, 16.0);
    const TimingChange quarters{ChangeKind::OffsetStretch, 0, -4}; // bounds 0, 4, 8, 12, 16
    const CategoryBounds categories = setCategoryBounds(quarters, dense.data.species[0], dense.stages, 0);
    CategoryScratch scratch;
    assignCategories(categories, dense.data.species[0], dense.data, scratch.category);
    ASSERT_TRUE(computeCategoryMeans(categories, dense.data.species[0], dense.data, scratch));
    const double expected[] = {0.5, 5.5, 10.5, 15.5};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(scratch.categoryMeans[c][0].x, expected[c]);
    }
    // Categories beyond the last one of the variant are marked missing, which does not count as an
    // empty category.
    for (int c = 4; c < K; ++c) {
        EXPECT_TRUE(isMissing(scratch.categoryMeans[c]));
    }

    const OneSpecies gapped = makeSpecies({0.0, 1.0, 10.0, 16.0}, 0.0, 16.0);
    // The bounds can be used again because both species range from 0 to 16. No age lies above 4
    // and up to 8, so category 1 is empty and the variant is rejected. The assignment must be
    // redone first, since the scratch still holds that of the dense species.
    assignCategories(categories, gapped.data.species[0], gapped.data, scratch.category);
    EXPECT_FALSE(computeCategoryMeans(categories, gapped.data.species[0], gapped.data, scratch));
}

TEST(TransformedDistance, SkipsMissingMeansOrTakesTheEndpoints) {
    ConfigurationTable reference(K, 1);
    ConfigurationTable category(K, 1);
    for (int c = 0; c < K; ++c) {
        category[c][0].x = 1.0 + c; // distance 1 + c from the reference at the origin
    }
    // Only categories 2 to 5 take part, with distances 3, 4, 5 and 6. With the last argument true,
    // just the first and last of them are averaged.
    CategoryBounds categories;
    categories.first = 2;
    categories.last = 5;
    EXPECT_EQ(transformedDistance(categories, reference, 0, category, 2, false), (3.0 + 4.0 + 5.0 + 6.0) / 4);
    EXPECT_EQ(transformedDistance(categories, reference, 0, category, 2, true), (3.0 + 6.0) * 0.5);
    // A missing mean leaves both the sum and the divisor: 3, 5 and 6 are divided by 3, not by 4.
    markMissing(reference[3]);
    EXPECT_EQ(transformedDistance(categories, reference, 0, category, 2, false), (3.0 + 5.0 + 6.0) / 3);
    for (int c = 2; c <= 5; ++c) {
        markMissing(reference[c]);
    }
    // With no category left to compare there is nothing to divide by, so the result is the marker
    // for an invalid variant.
    EXPECT_EQ(transformedDistance(categories, reference, 0, category, 2, false), kInvalidVariant);
}

TEST(ReferenceMeans, AverageEveryStageAndMarkEmptyOnesMissing) {
    OneSpecies one = makeSpecies({0.0, 2.0, 3.0, 16.0}, 0.0, 16.0);
    // The stages are set by hand because the averaging goes by each specimen's stage and not by
    // its age. Stage 1 receives ages 2 and 3 and so a mean of 2.5; stage 2 receives none.
    const int stages[] = {0, 1, 1, 7};
    for (int i = 0; i < 4; ++i) {
        one.data.specimens[static_cast<std::size_t>(i)].stage = stages[i];
    }
    const ConfigurationTable means = computeReferenceMeans(one.data, K);
    EXPECT_EQ(means[0][0].x, 0.0);
    EXPECT_EQ(means[1][0].x, 2.5);
    EXPECT_EQ(means[7][0].x, 16.0);
    EXPECT_TRUE(isMissing(means[2]));
}

} // namespace
} // namespace vorlan
