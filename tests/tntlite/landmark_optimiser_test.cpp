#include "landmark_optimiser.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace tntlite {
namespace {

using testing::randomTreeText;
using testing::treeFromText;

struct LandmarkCase {
    const char* name;
    const char* tree;
    int taxa;
    int dimension;
    std::vector<double> coordinates;
    std::vector<char> known;
    double expectedLength;
    std::vector<double> expectedInternal; // positions of nodes taxa.. in node order (empty: not checked)
};

double sumOfBranches(const Tree& tree, int d, const std::vector<double>& positions) {
    double length = 0.0;
    for (int v = 0; v < tree.nodeCount(); ++v) {
        if (v == tree.root()) {
            continue;
        }
        double squared = 0.0;
        for (int k = 0; k < d; ++k) {
            const double dz =
                positions[static_cast<std::size_t>(v * d + k)] -
                positions[static_cast<std::size_t>(tree.parent[static_cast<std::size_t>(v)] * d + k)];
            squared += dz * dz;
        }
        length += std::sqrt(squared);
    }
    return length;
}

// Checks the optimum from the outside: the flows are a feasible dual (norm <= 1 on every branch,
// balanced at every free node, zero on terminals without data), so the bound they give from the
// terminal data alone is a true lower bound, and it must meet the length of the positions returned.
void expectCertified(const Tree& tree, int d, const std::vector<double>& coordinates,
                     const std::vector<char>& known, const LandmarkOptimum& result) {
    const auto at = [](int i) { return static_cast<std::size_t>(i); };
    const auto flow = [&](int v, int k) { return result.branchFlow[at(v * d + k)]; };
    double scale = 0.0;
    for (double c : coordinates) {
        scale = std::max(scale, std::fabs(c));
    }
    for (int v = 0; v < tree.nodeCount(); ++v) {
        double squared = 0.0;
        for (int k = 0; k < d; ++k) {
            squared += flow(v, k) * flow(v, k);
        }
        ASSERT_LE(std::sqrt(squared), 1.0 + 1e-12) << "flow too large on the branch of node " << v;
        const bool freeNode = !tree.isTerminal(v) || !known[at(v)];
        if (!freeNode) {
            for (int k = 0; k < d; ++k) {
                ASSERT_EQ(result.positions[at(v * d + k)], coordinates[at(v * d + k)])
                    << "terminal " << v << " moved";
            }
            continue;
        }
        for (int k = 0; k < d; ++k) {
            double balance = v == tree.root() ? 0.0 : flow(v, k);
            for (const int child : tree.children[at(v)]) {
                balance -= flow(child, k);
            }
            ASSERT_NEAR(balance, 0.0, 1e-9) << "unbalanced at node " << v;
        }
    }
    double bound = 0.0;
    for (int t = 0; t < tree.taxonCount; ++t) {
        if (known[at(t)]) {
            for (int k = 0; k < d; ++k) {
                bound += coordinates[at(t * d + k)] * flow(t, k);
            }
        }
    }
    const double length = sumOfBranches(tree, d, result.positions);
    EXPECT_NEAR(length, result.length, 1e-12 * (1.0 + length));
    EXPECT_LE(length - bound, 1e-9 * length + 1e-13 * scale);
    EXPECT_TRUE(result.certified);
}

LandmarkOptimum solve(const Tree& tree, int d, const std::vector<double>& coordinates,
                      const std::vector<char>& known) {
    LandmarkOptimiser optimiser(tree, d);
    LandmarkOptimum result;
    optimiser.optimise(coordinates.data(), known.data(), result);
    return result;
}

TEST(LandmarkOptimiser, KnownOptima) {
    const double s3 = std::sqrt(3.0);
    const std::vector<LandmarkCase> cases = {
        // Equilateral triangle of side 1: the Fermat point is the centre, every branch 1/sqrt(3).
        {"fermat point", "(0 1 2)", 3, 2, {0, 0, 1, 0, 0.5, s3 / 2}, {1, 1, 1}, s3, {0.5, s3 / 6}},
        // An angle of 150 degrees at terminal 0: the optimum sits on that terminal.
        {"obtuse angle",
         "(0 1 2)",
         3,
         2,
         {0, 0, 2, 0, 2 * std::cos(2.618), 2 * std::sin(2.618)},
         {1, 1, 1},
         4.0,
         {0, 0}},
        // Exactly 120 degrees still puts the node on the terminal.
        {"angle of 120", "(0 1 2)", 3, 2, {0, 0, 1, 0, -0.5, s3 / 2}, {1, 1, 1}, 2.0, {0, 0}},
        // Ties: the root may sit anywhere between 0 and the node joining 1 and 2, and is placed half way.
        {"collinear", "(0 (1 2))", 3, 2, {0, 0, 3, 0, 1, 0}, {1, 1, 1}, 3.0, {0.5, 0, 1, 0}},
        {"collinear in 3d",
         "((0 1) (2 3))",
         4,
         3,
         {0, 0, 0, 1, 1, 1, 3, 3, 3, 2, 2, 2},
         {1, 1, 1, 1},
         3 * s3,
         {}},
        // The terminal without data is free: it sits on its neighbour, and the Fermat point of the
        // other three is unchanged; the node joining 0 and 3, free on a straight line, goes half way.
        {"missing terminal",
         "((0 3) 1 2)",
         4,
         2,
         {0, 0, 1, 0, 0.5, s3 / 2, 99, 99},
         {1, 1, 1, 0},
         s3,
         {0.5, s3 / 6, 0.25, s3 / 12}},
        {"identical terminals",
         "((0 1) (2 3))",
         4,
         3,
         {1.5, -2, 7, 1.5, -2, 7, 1.5, -2, 7, 1.5, -2, 7},
         {1, 1, 1, 1},
         0.0,
         {1.5, -2, 7, 1.5, -2, 7, 1.5, -2, 7}},
        {"one terminal with data", "((0 1) 2)", 3, 2, {5, 6, 0, 0, 0, 0}, {1, 0, 0}, 0.0, {5, 6, 5, 6}},
        {"no data", "((0 1) 2)", 3, 2, {0, 0, 0, 0, 0, 0}, {0, 0, 0}, 0.0, {0, 0, 0, 0}},
    };
    for (const LandmarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Tree tree = treeFromText(c.tree, c.taxa);
        const LandmarkOptimum result = solve(tree, c.dimension, c.coordinates, c.known);
        EXPECT_NEAR(result.length, c.expectedLength, 1e-9);
        for (std::size_t k = 0; k < c.expectedInternal.size(); ++k) {
            EXPECT_NEAR(result.positions[static_cast<std::size_t>(c.taxa * c.dimension) + k],
                        c.expectedInternal[k], 1e-7)
                << "coordinate " << k;
        }
        expectCertified(tree, c.dimension, c.coordinates, c.known, result);
    }
}

// Random trees of 50 terminals: scattered, clustered (many nodes meet at terminals or at each other),
// duplicated terminals, terminals without data, and coordinates far from the origin.
TEST(LandmarkOptimiser, CertifiedOnRandomTrees) {
    std::mt19937 random(20240611);
    for (int d = 2; d <= 3; ++d) {
        for (int trial = 0; trial < 40; ++trial) {
            SCOPED_TRACE("dimension " + std::to_string(d) + ", trial " + std::to_string(trial));
            const int taxa = 50;
            const Tree tree = treeFromText(randomTreeText(taxa, random), taxa);
            std::uniform_real_distribution<double> uniform(-1.0, 1.0);
            const double offset = trial % 5 == 4 ? 1000.0 : 0.0;
            std::vector<double> coordinates(static_cast<std::size_t>(taxa * d));
            std::vector<char> known(static_cast<std::size_t>(taxa), 1);
            for (int t = 0; t < taxa; ++t) {
                for (int k = 0; k < d; ++k) {
                    double value = uniform(random);
                    if (trial % 5 == 1) {
                        value = std::round(value * 2.0) * 0.5; // few distinct points
                    }
                    coordinates[static_cast<std::size_t>(t * d + k)] = offset + value;
                }
                if (trial % 5 == 2 && t > 0 && uniform(random) < 0.3) {
                    for (int k = 0; k < d; ++k) {
                        coordinates[static_cast<std::size_t>(t * d + k)] =
                            coordinates[static_cast<std::size_t>((t - 1) * d + k)];
                    }
                }
                if (trial % 5 == 3 && uniform(random) < -0.4) {
                    known[static_cast<std::size_t>(t)] = 0;
                }
            }
            const LandmarkOptimum result = solve(tree, d, coordinates, known);
            expectCertified(tree, d, coordinates, known, result);
        }
    }
}

} // namespace
} // namespace tntlite
