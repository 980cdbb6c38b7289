// The input files the whole-run tests share: the small 2D data set with its tree among the
// fixtures, and the bundled example (toothed-whale skulls), also as scanned before its superimposition.
#pragma once

#include <string>

namespace vorlan::testing {

inline const std::string kSmallData = std::string(VORLAN_FIXTURES_DIR) + "/e2e/small2d.tps";
inline const std::string kSmallTree = std::string(VORLAN_FIXTURES_DIR) + "/e2e/small2d.tre";
inline const std::string kExampleData = std::string(VORLAN_EXAMPLES_DIR) + "/dolphins_gpa.tps";
inline const std::string kExampleTree = std::string(VORLAN_EXAMPLES_DIR) + "/dolphins.tre";
// The example's specimens before their superimposition, as scanned.
inline const std::string kRawExampleData = std::string(VORLAN_FIXTURES_DIR) + "/alignment/dolphins_raw.tps";
// The same with all 64 landmarks of the scans, those missing coded 9999.
inline const std::string kRawExampleWithMissing =
    std::string(VORLAN_FIXTURES_DIR) + "/missing/dolphins_all64_missing9999.tps";

} // namespace vorlan::testing
