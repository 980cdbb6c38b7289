// Whole runs with the disparity table and change reports (-d) and the gapped data sets and
// consensus stage export (-g): every file is written, the gapped data sets read back and run
// through vorlan again, and the run's own results are those of a run without the exports.
#include "common/fixture_files.h"
#include "common/program_runner.h"
#include "data/settings.h"
#include "data/tps_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using testing::kExampleData;
using testing::kExampleTree;
using testing::kSmallData;
using testing::kSmallTree;
using testing::ProgramResult;
using testing::readFile;
using testing::runProgram;
using testing::TemporaryDirectory;

const char* const kRunResults[] = {"run_aln.tnt", "run_info.txt", "run_offset_tree.svg", "run_traj.svg",
                                   "run_trajectories.tps"};

ProgramResult runVorlanIn(const fs::path& folder, const std::string& data, const std::string& tree,
                          const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"-i", data, "-t", tree, "-u", "run"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return runProgram(VORLAN_EXECUTABLE, arguments, folder);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

Dataset readTpsFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return readDataFile(file, path.filename().string(), RunSettings{});
}

// The change reports come after the trajectory files' run and before the closing rule, onsets first.
void expectChangeReports(const std::string& output) {
    const std::size_t onset =
        output.find("\n\nCambios en newborns\nNodoTNT nodo CompH horiz CompV vert DistAsis\n");
    const std::size_t total = output.find("\nTotal: DistH=");
    const std::size_t offset =
        output.find("\n\nCambios en Adultos\nNodoTNT nodo CompH horiz CompV vert DistAsis\n");
    const std::size_t rule = output.find("\n--------------------------------");
    ASSERT_NE(onset, std::string::npos) << output;
    EXPECT_LT(onset, total);
    EXPECT_LT(total, offset);
    EXPECT_LT(offset, rule);
    EXPECT_EQ(output.find("nan"), std::string::npos);
    EXPECT_EQ(output.find("inf"), std::string::npos);
}

void expectDisparityTable(const fs::path& path) {
    const std::vector<std::string> table = lines(readFile(path));
    ASSERT_GE(table.size(), 9U);
    EXPECT_EQ(table[0], "Aligned_stg,Disparity,Pairs,Relative");
    for (std::size_t k = 1; k < table.size(); ++k) {
        EXPECT_EQ(table[k].rfind(std::to_string(k - 1) + ", ", 0), 0U) << table[k];
        EXPECT_EQ(table[k].find("nan"), std::string::npos);
    }
}

TEST(ExportsRun, DisparityPairAndGappedDataSetsOnTheExample) {
    const TemporaryDirectory work;
    const ProgramResult result =
        runVorlanIn(work.path(), kExampleData, kExampleTree, {"-d", "pair", "-g", "5"});
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errorText;
    EXPECT_EQ(testing::withoutWarnings(result.errorText), "");
    expectChangeReports(result.output);
    EXPECT_EQ(result.output.substr(result.output.size() - 8), "\nDONE!!!");

    std::vector<std::string> expected = {"class_cons.out", "consense.tps",        "cova_cons.out",
                                         "run_aln.tnt",    "run_branches.csv",    "run_disparity.out",
                                         "run_info.txt",   "run_offset_tree.svg", "run_report.html",
                                         "run_traj.svg",   "run_trajectories.tps"};
    for (int k = 0; k < 100; ++k) {
        expected.push_back("5_" + std::to_string(k) + "_ONEsps_gapped_frag.tps");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(work.entries(), expected);
    expectDisparityTable(work.path() / "run_disparity.out");

    // Every gapped data set holds the five species of the example, first two whole.
    const Dataset example = readTpsFile(kExampleData);
    for (int k = 0; k < 100; ++k) {
        SCOPED_TRACE(k);
        const Dataset gapped =
            readTpsFile(work.path() / ("5_" + std::to_string(k) + "_ONEsps_gapped_frag.tps"));
        EXPECT_EQ(gapped.landmarkCount, 39);
        EXPECT_EQ(gapped.dimensionCount, 3);
        ASSERT_EQ(gapped.speciesCount(), 5);
        for (int s = 0; s < 5; ++s) {
            EXPECT_EQ(gapped.species[static_cast<std::size_t>(s)].name,
                      example.species[static_cast<std::size_t>(s)].name);
        }
    }

    // The consensus tables name the records of consense.tps, line for line.
    const std::vector<std::string> ages = lines(readFile(work.path() / "cova_cons.out"));
    const std::vector<std::string> classes = lines(readFile(work.path() / "class_cons.out"));
    std::vector<std::string> identifiers;
    for (const std::string& line : lines(readFile(work.path() / "consense.tps"))) {
        if (line.rfind("ID=", 0) == 0) {
            identifiers.push_back(line.substr(3));
        }
    }
    ASSERT_EQ(identifiers.size(), 8U);
    ASSERT_EQ(ages.size(), 8U);
    ASSERT_EQ(classes.size(), 8U);
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(identifiers[k], example.species[2].name + "_Stg_" + std::to_string(k));
        EXPECT_EQ(ages[k].substr(0, identifiers[k].size() + 1), identifiers[k] + ",");
        EXPECT_EQ(classes[k], identifiers[k] + "," + example.species[2].name);
    }

    // The exports leave the run's own results as they are without them.
    const TemporaryDirectory plain;
    ASSERT_EQ(runVorlanIn(plain.path(), kExampleData, kExampleTree, {}).exitStatus, 0);
    for (const char* name : kRunResults) {
        EXPECT_EQ(readFile(work.path() / name), readFile(plain.path() / name)) << name;
    }

    // A gapped data set is data for another run.
    const TemporaryDirectory again;
    const ProgramResult rerun = runVorlanIn(
        again.path(), (work.path() / "5_7_ONEsps_gapped_frag.tps").string(), kExampleTree, {"-d", "var"});
    ASSERT_EQ(rerun.exitStatus, 0) << rerun.output << rerun.errorText;
    EXPECT_TRUE(fs::exists(again.path() / "run_trajectories.tps"));
    expectDisparityTable(again.path() / "run_disparity.out");
}

TEST(ExportsRun, DisparityVarianceOnTwoDimensionalData) {
    const TemporaryDirectory work;
    const ProgramResult result = runVorlanIn(work.path(), kSmallData, kSmallTree, {"-d", "var", "-m"});
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errorText;
    expectChangeReports(result.output);
    expectDisparityTable(work.path() / "run_disparity.out");
    EXPECT_FALSE(fs::exists(work.path() / "run_disparity.out.part"));
}

// A table that cannot be created is reported with its name and the run goes on without it, as far
// as the tree drawings; having not made every result asked for, it then ends as a failed run.
TEST(ExportsRun, ADisparityTableThatCannotBeCreatedFailsTheRunAtItsEnd) {
    const TemporaryDirectory work;
    fs::create_directory(work.path() / "run_disparity.out");
    const ProgramResult result = runVorlanIn(work.path(), kSmallData, kSmallTree, {"-d", "pair"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.output.find("\nError while open run_disparity.out file. Check if a file with the same "
                                 "name is open with another software\n"),
              std::string::npos)
        << result.output;
    expectChangeReports(result.output);
    EXPECT_NE(result.output.find("\nError. The run did not complete: the files it wrote were removed"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("DONE!!!"), std::string::npos);
    EXPECT_EQ(work.entries(), std::vector<std::string>{"run_disparity.out"});
    EXPECT_TRUE(fs::is_directory(work.path() / "run_disparity.out"));
}

// The small data set with every coordinate multiplied by `factor`.
std::string scaledData(double factor) {
    std::string scaled;
    for (const std::string& line : lines(readFile(kSmallData))) {
        double x = 0.0;
        double y = 0.0;
        char rest = 0;
        if (std::sscanf(line.c_str(), "%lf %lf %c", &x, &y, &rest) == 2) {
            char text[80];
            std::snprintf(text, sizeof text, "%.17g %.17g", x * factor, y * factor);
            scaled += std::string(text) + "\n";
        } else {
            scaled += line + "\n";
        }
    }
    return scaled;
}

// An export that cannot be made whole ends the run with its message and leaves no file: a variance
// of disparity beyond the doubles, or gaps too long for six of them to fit in any gapped data set.
TEST(ExportsRun, AnExportThatCannotBeMadeEndsTheRunWithNoFiles) {
    const TemporaryDirectory inputs;
    const std::string farApart = inputs.write("far.tps", scaledData(1.2e154)).string();
    const struct {
        std::string data;
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {farApart,
         {"-d", "var"},
         "\nError! The disparity at aligned stage 0 is not a finite number: the coordinates are too large "
         "for "
         "the distances between shapes"},
        {kSmallData,
         {"-g", "99"},
         "\nError. No gapped data set can be made: six gaps of factor 99 do not fit in the age range of "
         "species "
         "Alpha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options[0]);
        const TemporaryDirectory work;
        const ProgramResult result = runVorlanIn(work.path(), c.data, kSmallTree, c.options);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.output.substr(result.output.size() - c.message.size()), c.message) << result.output;
        EXPECT_EQ(testing::withoutWarnings(result.errorText), "");
        EXPECT_EQ(work.entries(), std::vector<std::string>{});
    }
}

} // namespace
} // namespace vorlan
