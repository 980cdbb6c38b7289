// Whole runs with --penalties: the table of the changes at every penalty factor, whose rows for
// factor p are the table of changes of a run with -p p.
#include "common/csv_records.h"
#include "common/fixture_files.h"
#include "common/page_check.h"
#include "common/program_runner.h"
#include "common/xml_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vorlan {
namespace {

using testing::everyFigureCanBeSaved;
using testing::isWellFormedXml;
using testing::kExampleData;
using testing::kExampleTree;
using testing::parseCsv;
using testing::ProgramResult;
using testing::readFile;
using testing::Records;
using testing::runProgram;
using testing::TemporaryDirectory;

// parent, child, onset change, offset change, kind: what both tables say of a branch.
using BranchRow = std::vector<std::string>;

std::vector<BranchRow> branchTableRows(const Records& table) {
    std::vector<BranchRow> rows;
    for (std::size_t row = 1; row < table.size(); ++row) {
        const std::vector<std::string>& r = table[row];
        rows.push_back({r[0], r[1], r[3], r[4], r[7]});
    }
    return rows;
}

std::vector<BranchRow> penaltyRows(const Records& table, int factor) {
    std::vector<BranchRow> rows;
    for (std::size_t row = 1; row < table.size(); ++row) {
        const std::vector<std::string>& r = table[row];
        if (r[2] == std::to_string(factor)) {
            rows.push_back({r[0], r[1], r[3], r[4], r[5]});
        }
    }
    return rows;
}

TEST(PenaltiesRun, EachFactorsRowsAreTheTableOfChangesOfARunWithThatFactor) {
    const TemporaryDirectory folder;
    const ProgramResult grid = runProgram(
        VORLAN_EXECUTABLE, {"-i", kExampleData, "-t", kExampleTree, "-u", "grid", "-p", "2", "--penalties"},
        folder.path());
    ASSERT_EQ(grid.exitStatus, 0) << grid.output << grid.errorText;
    const Records penalties = parseCsv(readFile(folder.path() / "grid_penalties.csv"));
    ASSERT_FALSE(penalties.empty());
    EXPECT_EQ(penalties[0], (std::vector<std::string>{"parent", "child", "penalty_factor", "onset_change",
                                                      "offset_change", "kind"}));

    std::set<std::vector<BranchRow>> distinct;
    for (int factor = 0; factor <= 5; ++factor) {
        SCOPED_TRACE("penalty factor " + std::to_string(factor));
        const std::string prefix = "p" + std::to_string(factor);
        const ProgramResult run =
            runProgram(VORLAN_EXECUTABLE,
                       {"-i", kExampleData, "-t", kExampleTree, "-u", prefix, "-p", std::to_string(factor)},
                       folder.path());
        ASSERT_EQ(run.exitStatus, 0) << run.output << run.errorText;
        const std::vector<BranchRow> expected =
            branchTableRows(parseCsv(readFile(folder.path() / (prefix + "_branches.csv"))));
        EXPECT_EQ(penaltyRows(penalties, factor), expected);
        distinct.insert(expected);
    }
    // The fixture is only a test when the factors disagree somewhere.
    EXPECT_GT(distinct.size(), 1u);
    EXPECT_EQ(readFile(folder.path() / "grid_branches.csv"), readFile(folder.path() / "p2_branches.csv"));

    // The page's grid: one cell half per branch, side and factor, the run's own column framed.
    const std::string page = readFile(folder.path() / "grid_report.html");
    EXPECT_TRUE(isWellFormedXml(page));
    EXPECT_TRUE(everyFigureCanBeSaved(page));
    const std::size_t section = page.find("<section id=\"penalties\">");
    ASSERT_NE(section, std::string::npos);
    const std::string cells = page.substr(section, page.find("</section>", section) - section);
    std::size_t halves = 0;
    for (std::size_t at = cells.find("<rect"); at != std::string::npos; at = cells.find("<rect", at + 1)) {
        ++halves;
    }
    EXPECT_EQ(halves, 8u * 2u * 6u + 1u) << "8 branches, 2 sides, 6 factors and the frame";
    EXPECT_NE(cells.find("this run"), std::string::npos);
}

// With -o the run has no factor of its own: no column is framed, and the caption says why.
TEST(PenaltiesRun, FramesNoColumnInTheOriginalFrame) {
    const TemporaryDirectory folder;
    const ProgramResult run =
        runProgram(VORLAN_EXECUTABLE,
                   {"-i", kExampleData, "-t", kExampleTree, "-u", "o", "-o", "--penalties"}, folder.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errorText;
    const std::string page = readFile(folder.path() / "o_report.html");
    const std::size_t from = page.find("<section id=\"penalties\">");
    ASSERT_NE(from, std::string::npos);
    const std::string section = page.substr(from, page.find("</section>", from) - from);
    EXPECT_EQ(section.find("this run</text>"), std::string::npos);
    EXPECT_EQ(section.find("The framed column"), std::string::npos);
    EXPECT_NE(section.find("no column is its own"), std::string::npos);
}

// The option adds its table and leaves every specified output as a run without it writes it.
TEST(PenaltiesRun, LeavesTheConsoleAndTheOtherFilesAsTheyAre) {
    const TemporaryDirectory folder;
    const std::vector<std::string> base = {"-i", kExampleData, "-t", kExampleTree, "-y"};
    std::vector<std::string> plain = base;
    plain.insert(plain.end(), {"-u", "plain"});
    std::vector<std::string> tested = base;
    tested.insert(tested.end(), {"-u", "tested", "--penalties"});
    const ProgramResult without = runProgram(VORLAN_EXECUTABLE, plain, folder.path());
    const ProgramResult with = runProgram(VORLAN_EXECUTABLE, tested, folder.path());
    ASSERT_EQ(without.exitStatus, 0) << without.output << without.errorText;
    ASSERT_EQ(with.exitStatus, 0) << with.output << with.errorText;
    EXPECT_EQ(without.output, with.output);
    for (const char* suffix : {"_trajectories.tps", "_info.txt", "_offset_tree.svg", "_branches.csv"}) {
        EXPECT_EQ(readFile(folder.path() / (std::string("plain") + suffix)),
                  readFile(folder.path() / (std::string("tested") + suffix)))
            << suffix;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "plain_penalties.csv"));
    EXPECT_EQ(readFile(folder.path() / "plain_report.html").find("id=\"penalties\""), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "tested_penalties.csv"));

    // The run's section lists the option and points at the grid; without it, it points at the option.
    const auto runSection = [&](const char* prefix) {
        const std::string page = readFile(folder.path() / (std::string(prefix) + "_report.html"));
        const std::size_t from = page.find("<section id=\"run\">");
        return page.substr(from, page.find("</section>", from) - from);
    };
    const std::string plainRun = runSection("plain");
    const std::string testedRun = runSection("tested");
    EXPECT_EQ(plainRun.find("(--penalties)"), std::string::npos);
    EXPECT_NE(plainRun.find("run with --penalties"), std::string::npos);
    EXPECT_NE(testedRun.find("every penalty factor from 0 to 5 (--penalties)"), std::string::npos);
    EXPECT_NE(testedRun.find("<a href=\"#penalties\">"), std::string::npos);
    EXPECT_EQ(testedRun.find("run with --penalties"), std::string::npos);
}

} // namespace
} // namespace vorlan
