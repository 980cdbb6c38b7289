#include "driver/specimen_preparation.h"

#include "data/tps_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vorlan {
namespace {

// Five landmarks, the second missing in one specimen and left out of all: the links of the
// wireframe that name it go, and those past it are numbered anew (links count from 1).
TEST(SpecimenPreparation, DroppedLandmarksTakeTheirLinksWithThem) {
    std::string content;
    for (const char* id : {"A", "B", "C", "D"}) {
        const bool coded = std::string(id) == "B";
        content += std::string("LM=5\n0 0\n") + (coded ? "9999 9999" : "1 0") +
                   "\n1 1\n0 1\n0.5 2\nID=" + id + "\nAGE=1\n";
    }
    RunSettings settings;
    settings.missingMark = MissingMark::Code;
    settings.missingCode = 9999;
    settings.estimation = MissingEstimation::Drop;
    std::istringstream in(content);
    Dataset data = readDataFile(in, "test.tps", settings);
    std::vector<LandmarkLink> links = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}};
    std::ostringstream notes;
    const MissingLandmarkReport report = prepareSpecimens(data, links, settings, notes);
    EXPECT_EQ(report.dropped, std::vector<int>{1});
    EXPECT_EQ(data.landmarkCount, 4);
    ASSERT_EQ(links.size(), 3U);
    EXPECT_EQ(links[0].from, 2);
    EXPECT_EQ(links[0].to, 3);
    EXPECT_EQ(links[1].from, 3);
    EXPECT_EQ(links[1].to, 4);
    EXPECT_EQ(links[2].from, 4);
    EXPECT_EQ(links[2].to, 1);
    EXPECT_EQ(notes.str(),
              "Note: landmark 1 (counted from 0) is missing in some specimen and was left out of "
              "every specimen (--estimate drop): 4 of 5 landmarks remain\n");
}

} // namespace
} // namespace vorlan
