// The warnings that bear on what the results mean, each on a fixture that triggers it: given by the
// run on standard error, in the box at the top of the results page and by --check, whose last line
// then says a run can go on but needs care. Narrowly sampled species are also marked in the table
// of changes.
#include "common/csv_records.h"
#include "common/fixture_files.h"
#include "common/program_runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vorlan {
namespace {

using testing::kExampleData;
using testing::kExampleTree;
using testing::kRawExampleData;
using testing::kSmallData;
using testing::kSmallTree;
using testing::parseCsv;
using testing::ProgramResult;
using testing::readFile;
using testing::Records;
using testing::runProgram;
using testing::TemporaryDirectory;

// The small data set's TPS records, each with `change` applied to the records of `species`.
std::string withRecordsOf(const std::string& species,
                          const std::function<std::string(const std::string&)>& change) {
    const std::string tps = readFile(kSmallData);
    std::string result;
    for (std::size_t at = tps.find("LM="); at != std::string::npos;) {
        const std::size_t next = tps.find("LM=", at + 1);
        const std::string record = tps.substr(at, next == std::string::npos ? std::string::npos : next - at);
        result += record.find("ID=" + species + "/") != std::string::npos ? change(record) : record;
        at = next;
    }
    return result;
}

// Epsilon sampled only between ages 50 and 52, its specimens kept in their order of age.
std::string squeezedAges(const std::string& record) {
    const std::size_t at = record.find("AGE=") + 4;
    const std::size_t end = record.find('\n', at);
    const double age = std::stod(record.substr(at, end - at));
    return record.substr(0, at) + std::to_string(50.0 + age / 50.0) + record.substr(end);
}

// Epsilon with only its first two records, at its extremes of age, so 2 specimens.
std::string thinned(const std::string& tps) {
    std::string kept;
    int epsilon = 0;
    for (std::size_t at = tps.find("LM="); at != std::string::npos;) {
        const std::size_t next = tps.find("LM=", at + 1);
        const std::string record = tps.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (record.find("ID=Epsilon/") == std::string::npos || epsilon++ < 2) {
            kept += record;
        }
        at = next;
    }
    return kept;
}

std::string warningsBox(const std::string& page) {
    const std::size_t box = page.find("<div class=\"warnings-box\"");
    return box == std::string::npos ? std::string() : page.substr(box, page.find("</div>", box) - box);
}

struct Case {
    const char* name;
    std::function<std::vector<std::string>(const TemporaryDirectory&)> inputs; // -i ... -t ...
    std::string warning;                                                       // a part of the warning's text
};

TEST(ResultWarningsRun, EachWarningGoesToStandardErrorThePageAndTheCheck) {
    const std::vector<Case> cases = {
        {"unaligned data",
         [](const TemporaryDirectory&) {
             return std::vector<std::string>{"-i", kRawExampleData, "-t", kExampleTree};
         },
         "the specimens do not look superimposed: the centroid of specimen 10 (Globicephala)"},
        {"text table counts that fit another way",
         [](const TemporaryDirectory&) {
             return std::vector<std::string>{
                 "-i", std::string(VORLAN_EXAMPLES_DIR) + "/dolphins_gpa.txt", "38", "3", "-t", kExampleTree};
         },
         "line 2 holds 119 values, more than the identifier, the age and 38 landmarks in 3D"},
        {"fewer specimens than stages",
         [](const TemporaryDirectory& folder) {
             return std::vector<std::string>{
                 "-i", folder.write("thin.tps", thinned(readFile(kSmallData))).string(), "-t", kSmallTree};
         },
         "Epsilon: 2 specimens, fewer than the 8 stages"},
        {"stages filled only by interpolation",
         [](const TemporaryDirectory& folder) {
             return std::vector<std::string>{
                 "-i", folder.write("thin.tps", thinned(readFile(kSmallData))).string(), "-t", kSmallTree};
         },
         "Epsilon: no real specimen in stages 1 2 3 4 5 6, filled by interpolation only"},
        {"narrow sampling",
         [](const TemporaryDirectory& folder) {
             return std::vector<std::string>{
                 "-i", folder.write("narrow.tps", withRecordsOf("Epsilon", squeezedAges)).string(), "-t",
                 kSmallTree};
         },
         "Epsilon: sampled from age 50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryDirectory folder;
        std::vector<std::string> arguments = c.inputs(folder);
        arguments.insert(arguments.end(), {"-u", "run"});
        const ProgramResult run = runProgram(VORLAN_EXECUTABLE, arguments, folder.path());
        ASSERT_EQ(run.exitStatus, 0) << run.output << run.errorText;
        EXPECT_NE(run.errorText.find("\nWarning: " + c.warning), std::string::npos) << run.errorText;
        EXPECT_NE(warningsBox(readFile(folder.path() / "run_report.html")).find("<li>" + c.warning),
                  std::string::npos);

        std::vector<std::string> checking = c.inputs(folder);
        checking.insert(checking.begin(), "--check");
        const ProgramResult check = runProgram(VORLAN_EXECUTABLE, checking, folder.path());
        EXPECT_EQ(check.exitStatus, 0) << check.output;
        EXPECT_NE(check.output.find("\n  " + c.warning), std::string::npos) << check.output;
        const std::string verdict = "\n\nA run can go on, but its results need care: see the warnings above.";
        EXPECT_EQ(check.output.substr(check.output.size() - verdict.size()), verdict);
    }
}

// The narrowly sampled species is marked in the table of changes and beside its branch, with the
// footnote; no other is.
TEST(ResultWarningsRun, MarksTheNarrowlySampledSpecies) {
    const TemporaryDirectory folder;
    const std::string data = folder.write("narrow.tps", withRecordsOf("Epsilon", squeezedAges)).string();
    const ProgramResult run = runProgram(
        VORLAN_EXECUTABLE, {"-i", data, "-t", kSmallTree, "-u", "run", "--penalties"}, folder.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errorText;
    const Records table = parseCsv(readFile(folder.path() / "run_branches.csv"));
    ASSERT_EQ(table[0].back(), "narrow_sampling");
    for (std::size_t row = 1; row < table.size(); ++row) {
        EXPECT_EQ(table[row].back(), table[row][1] == "Epsilon" ? "TRUE" : "FALSE") << table[row][1];
    }
    const std::string page = readFile(folder.path() / "run_report.html");
    EXPECT_NE(page.find("<i class=\"species\">Epsilon</i><span class=\"flag\">\u2021</span>"),
              std::string::npos);
    EXPECT_NE(page.find("\u2021 Sampled narrowly: Epsilon was sampled"), std::string::npos);
    // The tree, where its change is read first, marks it too, with the same footnote.
    const std::size_t from = page.find("<section id=\"tree\">");
    const std::string tree = page.substr(from, page.find("</section>", from) - from);
    EXPECT_NE(tree.find("font-style=\"italic\">Epsilon \u2021</text>"), std::string::npos);
    EXPECT_NE(tree.find("\u2021 Sampled narrowly: Epsilon was sampled"), std::string::npos);
    EXPECT_EQ(tree.find("Delta \u2021"), std::string::npos);
    // So does the grid of penalty factors, where its changes are weighed.
    const std::size_t gridFrom = page.find("<section id=\"penalties\">");
    const std::string grid = page.substr(gridFrom, page.find("</section>", gridFrom) - gridFrom);
    EXPECT_NE(grid.find("Epsilon \u2021</text>"), std::string::npos);
    EXPECT_NE(grid.find("\u2021 Sampled narrowly: Epsilon was sampled"), std::string::npos);
}

// A species known from 2 specimens carries the page's mark of such species in the morphospace too,
// not the mark of narrow sampling, which the tables give it as well.
TEST(ResultWarningsRun, MarksASpeciesOfTwoSpecimensAsTheTablesDo) {
    const TemporaryDirectory folder;
    const std::string data = folder.write("thin.tps", thinned(readFile(kSmallData))).string();
    const ProgramResult run =
        runProgram(VORLAN_EXECUTABLE, {"-i", data, "-t", kSmallTree, "-u", "run", "-r", "4"}, folder.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errorText;
    const std::string page = readFile(folder.path() / "run_report.html");
    const std::size_t from = page.find("<section id=\"morphospace\">");
    const std::string morphospace = page.substr(from, page.find("</section>", from) - from);
    EXPECT_EQ(morphospace.find("\u2021"), std::string::npos);
    EXPECT_NE(morphospace.find(">Epsilon \u2020</"), std::string::npos);
    EXPECT_NE(morphospace.find("\u2020 Known from 2 specimens"), std::string::npos);
}

// The example gives the warnings --check gives it, and no narrow sampling.
TEST(ResultWarningsRun, TheExampleIsNotNarrowlySampled) {
    const TemporaryDirectory folder;
    const ProgramResult check =
        runProgram(VORLAN_EXECUTABLE, {"--check", "-i", kExampleData, "-t", kExampleTree}, folder.path());
    EXPECT_EQ(check.output.find("sampled from age"), std::string::npos);
    EXPECT_EQ(check.output.find("a species of its clade"), std::string::npos);
}

} // namespace
} // namespace vorlan
