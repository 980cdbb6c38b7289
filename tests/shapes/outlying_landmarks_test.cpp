#include "shapes/outlying_landmarks.h"

#include "data/tps_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace vorlan {
namespace {

// Missing landmarks coded as numbers lie far outside their configuration: a warning names the
// specimen and the landmarks, whether the code is large or negative and however few landmarks.
TEST(OutlyingLandmarks, WarnsOfLandmarksFarOutsideTheirConfiguration) {
    const std::string five = "LM=5\n1 1\n2 1\n2 2\n1 2\n1.5 1.5\nID=A/ok\nAGE=1\n";
    const std::string coded = "LM=5\n1 1\n9999 9999\n2 2\n1 2\n-999 -999\nID=B/7\nAGE=1\n";
    const std::string far = "LM=5\n1 1\n2 1\n2 2\n1 2\n30 30\nID=C\nAGE=1\n";
    std::istringstream in(five + coded + far + five + "LM=5\n1 1\n1 1\n1 1\n1 1\n5 5\nID=D\nAGE=1\n");
    std::ostringstream notes;
    warnOfOutlyingLandmarks(readDataFile(in, "test.tps", RunSettings{}), notes);
    EXPECT_EQ(notes.str(),
              "\nWarning: specimen 1 (B/7): landmarks 1, 4 lie farther from the configuration's centre than "
              "10 times its median landmark distance: missing landmarks coded as numbers? See \"Missing "
              "landmarks\" in the README"
              "\nWarning: specimen 2 (C): landmark 4 lies farther from the configuration's centre than 10 "
              "times its median landmark distance: missing landmarks coded as numbers? See \"Missing "
              "landmarks\" in the README");
}

} // namespace
} // namespace vorlan
