#include "report/principal_components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using vorlan::PrincipalComponents;
using vorlan::principalComponents;

const double kRoot2 = std::sqrt(2.0);

// Four points in the plane, centred on the origin: (2,2), (-2,-2), (1,-1), (-1,1). The centred
// cross-product matrix is [[10,6],[6,10]]: eigenvalues 16 along (1,1)/sqrt2 and 4 along
// (1,-1)/sqrt2, so the components carry 80% and 20% of the variance, variances 16/3 and 4/3.
// The second axis's loadings are equal in size: the first one decides its sign.
TEST(PrincipalComponents, MatchTheHandWorkedCase) {
    const std::vector<double> points = {2, 2, -2, -2, 1, -1, -1, 1};
    const PrincipalComponents pc = principalComponents(points, 2, 2);
    ASSERT_EQ(pc.axes.size(), 2u);
    EXPECT_NEAR(pc.mean[0], 0.0, 1e-12);
    EXPECT_NEAR(pc.axes[0][0], 1 / kRoot2, 1e-12);
    EXPECT_NEAR(pc.axes[0][1], 1 / kRoot2, 1e-12);
    EXPECT_NEAR(pc.axes[1][0], 1 / kRoot2, 1e-12);
    EXPECT_NEAR(pc.axes[1][1], -1 / kRoot2, 1e-12);
    EXPECT_NEAR(pc.variance[0], 16.0 / 3.0, 1e-12);
    EXPECT_NEAR(pc.variance[1], 4.0 / 3.0, 1e-12);
    EXPECT_NEAR(pc.varianceShare[0], 0.8, 1e-12);
    EXPECT_NEAR(pc.varianceShare[1], 0.2, 1e-12);
    const double expectedScores[4][2] = {{2 * kRoot2, 0}, {-2 * kRoot2, 0}, {0, kRoot2}, {0, -kRoot2}};
    for (std::size_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_NEAR(pc.scores[row][0], expectedScores[row][0], 1e-12);
        EXPECT_NEAR(pc.scores[row][1], expectedScores[row][1], 1e-12);
    }
}

// The sign rule makes the axes a property of the data, not of the solver: the same cloud moved,
// listed in another order or mirrored through its centre gives the same axes.
TEST(PrincipalComponents, AxesDoNotDependOnOrderOrMirroring) {
    const std::vector<double> points = {1, 0.5, 3, 0.8, -2, -0.1, 0.5, -1.5, 4, 2};
    const PrincipalComponents reference = principalComponents(points, 2, 2);
    std::vector<double> mirrored;
    for (std::size_t i = points.size(); i >= 2; i -= 2) {
        mirrored.push_back(100.0 - points[i - 2]);
        mirrored.push_back(-7.0 - points[i - 1]);
    }
    const PrincipalComponents other = principalComponents(mirrored, 2, 2);
    ASSERT_EQ(other.axes.size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
        for (std::size_t v = 0; v < 2; ++v) {
            EXPECT_NEAR(other.axes[c][v], reference.axes[c][v], 1e-12) << "component " << c;
        }
        // The first point of the reference is the last of the mirror, through the centre.
        EXPECT_NEAR(other.scores[4][c], -reference.scores[0][c], 1e-12);
    }
}

// Fewer components than asked for when the data have no variance left: points on a line have
// one, a single observation none, and more variables than observations is no problem.
TEST(PrincipalComponents, GiveOnlyTheComponentsTheDataHave) {
    struct Case {
        const char* name;
        std::vector<double> values;
        int variables;
        std::size_t components;
    };
    const Case cases[] = {
        {"points on a line", {0, 0, 1, 2, 2, 4, -1, -2}, 2, 1},
        {"one observation", {3, 4, 5}, 3, 0},
        {"all equal", {1, 1, 1, 1, 1, 1}, 2, 0},
        {"no observation", {}, 4, 0},
        {"more variables than observations", {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 1}, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrincipalComponents pc = principalComponents(c.values, c.variables, 2);
        EXPECT_EQ(pc.axes.size(), c.components);
        EXPECT_EQ(pc.varianceShare.size(), c.components);
        EXPECT_EQ(pc.scores.size(), c.values.size() / static_cast<std::size_t>(c.variables));
    }
}

// With fewer observations than variables the components come from the observations' cross
// products instead of the variables'. Listing every observation twice crosses over to the other
// route and must give the same axes, shares and scores.
TEST(PrincipalComponents, FewObservationsGiveTheSameAxesAsMany) {
    const std::vector<double> three = {1, 0, 0.5, 2, 0, 2, -1, 0.25, 3, 1, 0, -1};
    std::vector<double> doubled = three;
    doubled.insert(doubled.end(), three.begin(), three.end());
    const PrincipalComponents few = principalComponents(three, 4, 2);
    const PrincipalComponents many = principalComponents(doubled, 4, 2);
    ASSERT_EQ(few.axes.size(), 2u);
    ASSERT_EQ(many.axes.size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(few.varianceShare[c], many.varianceShare[c], 1e-12);
        for (std::size_t v = 0; v < 4; ++v) {
            EXPECT_NEAR(few.axes[c][v], many.axes[c][v], 1e-12);
        }
        for (std::size_t row = 0; row < 3; ++row) {
            EXPECT_NEAR(few.scores[row][c], many.scores[row + 3][c], 1e-12);
        }
    }
}

} // namespace
