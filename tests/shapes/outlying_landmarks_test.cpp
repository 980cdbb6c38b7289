#include "shapes/outlying_landmarks.h"

#include "common/fixture_files.h"
#include "data/tps_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vorlan {
namespace {

Dataset readTps(const std::string& content) {
    std::istringstream in(content);
    return readDataFile(in, "test.tps", RunSettings{});
}

// Missing landmarks coded as numbers lie far outside their configuration: a warning names the
// specimen and the landmarks, whether the code is large or negative and however few landmarks.
TEST(OutlyingLandmarks, WarnsOfLandmarksFarOutsideTheirConfiguration) {
    const std::string five = "LM=5\n1 1\n2 1\n2 2\n1 2\n1.5 1.5\nID=A/ok\nAGE=1\n";
    const std::string coded = "LM=5\n1 1\n9999 9999\n2 2\n1 2\n-999 -999\nID=B/7\nAGE=1\n";
    const std::string far = "LM=5\n1 1\n2 1\n2 2\n1 2\n30 30\nID=C\nAGE=1\n";
    std::ostringstream notes;
    EXPECT_EQ(warnOfOutlyingLandmarks(
                  readTps(five + coded + far + five + "LM=5\n1 1\n1 1\n1 1\n1 1\n5 5\nID=D\nAGE=1\n"), notes),
              2);
    const std::string scale = " times its median landmark distance (or its species', when larger): missing "
                              "landmarks coded as numbers? See \"Missing landmarks\" in the README";
    EXPECT_EQ(
        notes.str(),
        "\nWarning: specimen 1 (B/7): landmarks 1, 4 lie farther from the configuration's centre than 10" +
            scale +
            "\nWarning: specimen 2 (C): landmark 4 lies farther from the configuration's centre than 10" +
            scale);
    EXPECT_EQ(missingCodeWarning(2),
              "2 specimens have landmarks that look like missing-value codes; see --missing");
    EXPECT_EQ(missingCodeWarning(1),
              "1 specimen has landmarks that look like missing-value codes; see --missing");
}

// Three landmarks, two of them close together: the configuration's own median distance is small, but
// its species' is not, so nothing is warned of.
TEST(OutlyingLandmarks, FewLandmarksCloseTogetherAreNotTakenForCodes) {
    const std::string spread = "LM=3\n0 0\n1 0\n0 1\nID=A\nAGE=1\n";
    const std::string close = "LM=3\n0 0\n0.01 0\n0 1\nID=A\nAGE=2\n";
    std::ostringstream notes;
    const std::string others = "LM=3\n0 0\n1 0\n0 1\nID=B\nAGE=1\nLM=3\n0 0\n1 0\n0 1\nID=C\nAGE=1\n"
                               "LM=3\n0 0\n1 0\n0 1\nID=D\nAGE=1\n";
    EXPECT_EQ(warnOfOutlyingLandmarks(readTps(spread + close + spread + others), notes), 0);
    EXPECT_EQ(notes.str(), "");
}

// Every landmark the toothed-whale scans code 9999 is warned of, and nothing else.
TEST(OutlyingLandmarks, FindsEveryCodeOfTheScans) {
    std::ifstream plain(testing::kRawExampleWithMissing, std::ios::binary);
    const Dataset asNumbers = readDataFile(plain, "scans", RunSettings{});
    std::ostringstream notes;
    EXPECT_EQ(warnOfOutlyingLandmarks(asNumbers, notes), 21);
    RunSettings coded;
    coded.missingMark = MissingMark::Code;
    coded.missingCode = 9999;
    std::ifstream again(testing::kRawExampleWithMissing, std::ios::binary);
    const Dataset marked = readDataFile(again, "scans", coded);
    std::string expected;
    for (std::size_t i = 0; i < marked.missingLandmarks.size(); ++i) {
        const MissingLandmark& gap = marked.missingLandmarks[i];
        const bool first = i == 0 || marked.missingLandmarks[i - 1].specimen != gap.specimen;
        if (first) {
            expected += "\nWarning: specimen " + std::to_string(gap.specimen) + " (" +
                        identifierOf(marked.specimens[static_cast<std::size_t>(gap.specimen)]) +
                        "): landmark";
        }
        expected += (first ? " " : ", ") + std::to_string(gap.landmark);
        const bool last = i + 1 == marked.missingLandmarks.size() ||
                          marked.missingLandmarks[i + 1].specimen != gap.specimen;
        if (last) {
            expected += " lie";
        }
    }
    std::string found = notes.str();
    // The lists alone: "landmarks 5, 6 lie ..." becomes "landmark 5, 6 lie", as the expectation is built.
    std::string lists;
    for (std::size_t at = found.find("\nWarning"); at != std::string::npos;
         at = found.find("\nWarning", at + 1)) {
        std::string line = found.substr(at, found.find(" lie", at) + 4 - at);
        const std::size_t plural = line.find("landmarks ");
        if (plural != std::string::npos) {
            line.erase(plural + 8, 1);
        }
        lists += line;
    }
    EXPECT_EQ(lists, expected);
}

} // namespace
} // namespace vorlan
