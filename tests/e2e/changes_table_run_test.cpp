// Whole runs and the table of changes: read back as CSV, one row per branch, and the flag on the
// branches that rest on a species known from its youngest and oldest specimens only.
#include "common/csv_records.h"
#include "common/fixture_files.h"
#include "common/program_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vorlan {
namespace {

using testing::kSmallData;
using testing::kSmallTree;
using testing::parseCsv;
using testing::ProgramResult;
using testing::readFile;
using testing::Records;
using testing::runProgram;
using testing::TemporaryDirectory;

// The small data set with one species cut down to its youngest and its oldest specimen.
std::string keepOnlyExtremes(const std::string& tps, const std::string& species) {
    std::vector<std::string> records;
    for (std::size_t at = tps.find("LM="); at != std::string::npos;) {
        const std::size_t next = tps.find("LM=", at + 1);
        records.push_back(tps.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    const auto ageOf = [](const std::string& record) {
        return std::stod(record.substr(record.find("AGE=") + 4));
    };
    const auto isOfSpecies = [&](const std::string& record) {
        return record.find("ID=" + species + "/") != std::string::npos;
    };
    std::vector<std::string> own;
    std::copy_if(records.begin(), records.end(), std::back_inserter(own), isOfSpecies);
    const auto byAge = [&](const std::string& a, const std::string& b) { return ageOf(a) < ageOf(b); };
    const std::string youngest = *std::min_element(own.begin(), own.end(), byAge);
    const std::string oldest = *std::max_element(own.begin(), own.end(), byAge);
    std::string kept;
    for (const std::string& record : records) {
        if (!isOfSpecies(record) || record == youngest || record == oldest) {
            kept += record;
        }
    }
    return kept;
}

// Tree (((Gamma Beta) Epsilon) (Alpha Delta)) with Epsilon known from 2 specimens: Epsilon's branch
// and the branch above its clade are flagged, no other.
TEST(ChangesTableRun, FlagsTheBranchesRestingOnASpeciesNeverResampled) {
    const TemporaryDirectory folder;
    const std::string data =
        folder.write("thin.tps", keepOnlyExtremes(readFile(kSmallData), "Epsilon")).string();
    const ProgramResult result = runProgram(
        VORLAN_EXECUTABLE, {"-i", data, "-t", kSmallTree, "-u", "run", "-r", "5", "-y"}, folder.path());
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errorText;

    const Records table = parseCsv(readFile(folder.path() / "run_branches.csv"));
    ASSERT_EQ(table.size(), 9u) << "a header and the 8 branches of 5 species";
    std::map<std::string, std::string> flagOf;
    for (std::size_t row = 1; row < table.size(); ++row) {
        ASSERT_EQ(table[row].size(), table[0].size());
        flagOf[table[row][1]] = table[row][14];
    }
    for (const char* species : {"Alpha", "Beta", "Gamma", "Delta"}) {
        EXPECT_EQ(flagOf[species], "FALSE") << species;
    }
    EXPECT_EQ(flagOf["Epsilon"], "TRUE");
    // Of the three internal nodes below the root, only Epsilon's parent holds it.
    int flaggedInternal = 0;
    for (const auto& [child, flag] : flagOf) {
        flaggedInternal += child.rfind("IntNod", 0) == 0 && flag == "TRUE" ? 1 : 0;
    }
    EXPECT_EQ(flaggedInternal, 1);

    const std::string page = readFile(folder.path() / "run_report.html");
    EXPECT_NE(page.find("<li>Epsilon: 2 specimens, fewer than the 8 stages</li>"), std::string::npos);
    EXPECT_NE(page.find("The support of this branch rests on Epsilon, which is known only from a youngest"),
              std::string::npos);
}

} // namespace
} // namespace vorlan
