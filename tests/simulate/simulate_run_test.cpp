// The simulator as a program: its files, a run of vorlan on them that finds the planted changes,
// and the sampling design of a user's data file taken over.
#include "common/program_runner.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan {
namespace {

using testing::ProgramResult;
using testing::readFile;
using testing::runProgram;
using testing::TemporaryDirectory;

// Splits at "\n" only, so a "\r" before it stays on the line. A final line end adds no empty
// entry, and empty text gives an empty vector.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        all.push_back(line);
    }
    return all;
}

// The first n fields of every row of a table without quoted commas.
std::vector<std::string> leadingFields(const std::string& csv, int n) {
    std::vector<std::string> rows;
    for (std::string line : lines(csv)) {
        std::size_t end = 0;
        // Each pass moves end to the next comma, searching one past the last one found; only the
        // first pass may match at position 0. For n = 2, "a,b,c" gives end = 1, then 3, and the
        // row is cut to "a,b". A row with too few commas leaves end at npos, which stops the loop
        // and keeps the whole row.
        for (int k = 0; k < n && end != std::string::npos; ++k) {
            end = line.find(',', end + (k == 0 ? 0 : 1));
        }
        rows.push_back(line.substr(0, end));
    }
    return rows;
}

TEST(SimulateRun, WithoutNoiseARunFindsThePlantedChangesWhereTheTruthSaysTheyAre) {
    const TemporaryDirectory folder;
    folder.write("four.nwk", "((Alpha,Beta),(Gamma,Delta));\n");
    // The value of --out is a prefix: sim.tps and sim.nwk feed the second program below, and
    // sim_truth.csv is what its result is compared with.
    const ProgramResult simulated = runProgram(
        SIMULATE_EXECUTABLE,
        {"--tree", "four.nwk", "--out", "sim", "--change", "Beta:0:+2", "--change", "Gamma+Delta:-1:0"},
        folder.path());
    // Stops here on failure, since the next program would have no input files to read.
    ASSERT_EQ(simulated.exitStatus, 0) << simulated.errorText;
    const ProgramResult run = runProgram(
        VORLAN_EXECUTABLE, {"-i", "sim.tps", "-t", "sim.nwk", "-u", "run", "-p", "3"}, folder.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errorText;
    // parent, child, child_is_species, onset_change, offset_change: the same in both tables.
    EXPECT_EQ(leadingFields(readFile(folder.path() / "sim_truth.csv"), 5),
              leadingFields(readFile(folder.path() / "run_branches.csv"), 5));
}

TEST(SimulateRun, TakesTheSpeciesCountsAndAgesOfADesignFile) {
    const TemporaryDirectory folder;
    const ProgramResult simulated = runProgram(
        SIMULATE_EXECUTABLE,
        {"--tree", std::string(VORLAN_EXAMPLES_DIR) + "/dolphins.tre", "--design",
         std::string(VORLAN_EXAMPLES_DIR) + "/dolphins_gpa.tps", "--out", "sim", "--noise", "0.01"},
        folder.path());
    ASSERT_EQ(simulated.exitStatus, 0) << simulated.errorText;
    const auto identifiersAndAges = [](const std::string& tps) {
        // Keyed by species, so the order of species in the two files does not matter, but the
        // order of ages within a species does.
        std::map<std::string, std::vector<std::string>> ages; // per species, in file order
        std::string species;
        for (const std::string& line : lines(tps)) {
            if (line.rfind("ID=", 0) == 0) {
                // Keeps the name between "ID=" and the slash: "ID=Beta/5" has its slash at 7, so 4
                // characters, "Beta", are taken. The specimen's own number is dropped and may
                // differ between the files.
                species = line.substr(3, line.find('/') - 3);
            } else if (line.rfind("AGE=", 0) == 0) {
                // An age goes to the last ID seen, so the ID line must come before it. Passing
                // through a number makes "10" and "10.0" compare equal, to six decimals.
                ages[species].push_back(std::to_string(std::stod(line.substr(4))));
            }
        }
        return ages;
    };
    const std::string original = readFile(std::string(VORLAN_EXAMPLES_DIR) + "/dolphins_gpa.tps");
    const std::string copy = readFile(folder.path() / "sim.tps");
    EXPECT_EQ(identifiersAndAges(copy), identifiersAndAges(original));
    EXPECT_NE(copy.find("LM3=39"), std::string::npos) << "the design's landmarks and dimensions";
}

TEST(SimulateRun, ABranchNotInTheTreeEndsWithAMessageAndNoFiles) {
    const TemporaryDirectory folder;
    folder.write("four.nwk", "((Alpha,Beta),(Gamma,Delta));\n");
    const ProgramResult simulated = runProgram(
        SIMULATE_EXECUTABLE, {"--tree", "four.nwk", "--out", "sim", "--change", "Omega:0:1"}, folder.path());
    EXPECT_EQ(simulated.exitStatus, 1);
    EXPECT_NE(simulated.errorText.find("\"Omega\", which is not a species of the tree"), std::string::npos);
    // Only the tree written above may remain, so an output file left half written would fail here
    // too.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"four.nwk"});
}

} // namespace
} // namespace vorlan
