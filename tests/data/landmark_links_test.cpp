/*
 * Parses link files from strings and checks the zero-based pairs or the exact error text. The data
 * have 5 landmarks unless a test says otherwise, which sets the valid range to 1 to 5.
 */
#include "data/landmark_links.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vorlan {
namespace {

std::vector<LandmarkLink> read(const std::string& text, int landmarkCount = 5) {
    std::istringstream in(text);
    return readLandmarkLinks(in, "links.txt", landmarkCount);
}

// Pairs as wireframe files write them: a comma, blanks or a tab between the numbers, Windows line
// ends, blank lines between groups.
TEST(LandmarkLinks, ReadsPairsCountedFromOne) {
    const std::vector<LandmarkLink> links = read("1,2\n2 3\r\n\n  3\t5 \n5, 1\n");
    ASSERT_EQ(links.size(), 4u);
    // File numbers count from 1 and links from 0, so "5, 1" becomes {4, 0}. Blank lines yield no
    // link, which leaves four.
    const int expected[4][2] = {{0, 1}, {1, 2}, {2, 4}, {4, 0}};
    for (std::size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(links[i].from, expected[i][0]) << i;
        EXPECT_EQ(links[i].to, expected[i][1]) << i;
    }
    EXPECT_TRUE(read("").empty());
}

TEST(LandmarkLinks, RefusesALineThatIsNotAPairOfTheDatasLandmarks) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string notAPair =
        " of the links file links.txt is not a pair of landmark numbers separated by a "
        "comma or blanks";
    const Case cases[] = {
        {"1,2\n2,6\n", "\nError. Line 2 of the links file links.txt names landmark 6, but the data have "
                       "landmarks 1 to 5"},
        {"\n0 1\n", "\nError. Line 2 of the links file links.txt names landmark 0, but the data have "
                    "landmarks 1 to 5"},
        {"1\n", "\nError. Line 1" + notAPair},
        {"1,2,3\n", "\nError. Line 1" + notAPair},
        {"1,2\nnose,eye\n", "\nError. Line 2" + notAPair},
        {"-1,2\n", "\nError. Line 1" + notAPair},
        {"1.5,2\n", "\nError. Line 1" + notAPair},
        {"99999999999,2\n", "\nError. Line 1" + notAPair},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            read(c.text);
            // Reached only when no error was thrown.
            ADD_FAILURE() << "accepted";
        } catch (const RunError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

} // namespace
} // namespace vorlan
