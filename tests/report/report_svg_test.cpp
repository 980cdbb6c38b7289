/*
 * Checks the label placer against a brute-force scan used as the reference. Each figure feeds the
 * same blocked boxes to both, then offers both the same candidates label by label. A chosen box
 * blocks later labels, so the two must agree at each step for the next comparison to mean
 * anything.
 */
#include "report/report_svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using Box = vorlan::LabelPlacer::Box;

// The placer's rule without its grid: the first candidate that overlaps no box taken before.
struct PlainPlacer {
    std::vector<Box> taken;
    // Returns the index of the chosen candidate, or -1 with nothing recorded when none is free.
    int place(const std::vector<Box>& candidates) {
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const Box& c = candidates[i];
            // Strict comparisons let boxes share an edge: a label with bottom 900 fits above a
            // block with top 900. A NaN side makes a comparison false, so such a box overlaps
            // nothing.
            const bool free = std::none_of(taken.begin(), taken.end(), [&](const Box& t) {
                return c.left < t.right && t.left < c.right && c.top < t.bottom && t.top < c.bottom;
            });
            if (free) {
                taken.push_back(c);
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

// Marks along lines, margins reaching far out, boxes that touch without overlapping, boxes wider
// than the grid, negative and far-off coordinates and sides that are not numbers: the grid must
// choose what a scan of every box chooses, label after label.
TEST(LabelPlacer, ChoosesWhatAScanOfEveryBoxChooses) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> position(-200.0, 1200.0);
    std::uniform_real_distribution<double> size(0.5, 60.0);
    for (int figure = 0; figure < 20; ++figure) {
        vorlan::LabelPlacer placer;
        PlainPlacer plain;
        const auto block = [&](const Box& box) {
            placer.block(box);
            plain.taken.push_back(box);
        };
        block({-1e9, -1e9, 0.0, 1e9});
        block({1000.0, -1e9, 1e9, 1e9});
        block({-inf, 900.0, inf, inf});
        block({nan, 10.0, 20.0, 30.0});
        block({3e8, 3e8, 3e8 + 10.0, 3e8 + 10.0});
        block({100.0, 100.0, 100.0 + 16.0 * 80.0, 116.0});
        for (int mark = 0; mark < 400; ++mark) {
            // Whole coordinates make exact contact likely: y = 887 puts a label's bottom at 887 +
            // 13 = 900, right on the edge of the lower block.
            const double x = std::round(position(random));
            const double y = std::round(position(random));
            block({x - 2.5, y - 2.5, x + 2.5, y + 2.5});
        }
        for (int label = 0; label < 150; ++label) {
            const double x = std::round(position(random));
            const double y = std::round(position(random));
            const double w = size(random);
            std::vector<Box> candidates;
            for (const double gap : {0.0, 6.0, 16.0, 32.0, 64.0}) {
                candidates.push_back({x + gap, y, x + gap + w, y + 13.0});
                candidates.push_back({x - gap - w, y - 13.0, x - gap, y});
            }
            if (label % 25 == 0) {
                // The NaN right side leaves the first of these free of overlaps, so the scan
                // answers 0 here.
                candidates.insert(candidates.begin(), {{x, y, nan, y + 13.0}, {x, y, x + 5000.0, y + 13.0}});
            }
            Box chosen{};
            const bool placed = placer.place(candidates, chosen);
            const int expected = plain.place(candidates);
            // Stopping here on a mismatch also keeps -1 from being used as an index below.
            ASSERT_EQ(placed, expected >= 0) << "figure " << figure << ", label " << label;
            if (placed) {
                const Box& want = candidates[static_cast<std::size_t>(expected)];
                // The right side is not compared because it may be NaN, which never equals itself.
                ASSERT_EQ(chosen.left, want.left) << "figure " << figure << ", label " << label;
                ASSERT_EQ(chosen.top, want.top) << "figure " << figure << ", label " << label;
            }
        }
    }
}

} // namespace
