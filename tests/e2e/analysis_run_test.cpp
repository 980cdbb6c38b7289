// Whole runs of the real vorlan with the real tnt in a temporary folder: the result files exist
// and read back, no working file is left behind, and the console shows the steps in order.
#include "common/fixture_files.h"
#include "common/page_check.h"
#include "common/program_runner.h"
#include "common/xml_check.h"
#include "data/settings.h"
#include "data/tps_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan {
namespace {

namespace fs = std::filesystem;
using testing::everyFigureCanBeSaved;
using testing::isWellFormedXml;
using testing::kExampleData;
using testing::kExampleTree;
using testing::kSmallData;
using testing::kSmallTree;
using testing::ProgramResult;
using testing::readFile;
using testing::refersToNothingOutside;
using testing::runProgram;
using testing::TemporaryDirectory;

const char* const kWorkingFiles[] = {"trans.tmp",          "chg_2tnt.tmp",       "chg_2melko.tmp",
                                     "ages.tmp",           "cont.tmp",           "svg.tmp",
                                     "run_tags_onset.tre", "run_tags_offset.tre"};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

// Expects `parts` to appear in `text` in this order.
void expectInOrder(const std::string& text, const std::vector<std::string>& parts) {
    std::size_t from = 0;
    for (const std::string& part : parts) {
        const std::size_t at = text.find(part, from);
        ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << part;
        from = at + part.size();
    }
}

// The trajectory TPS file joined with the ages of its info table, read by vorlan's own TPS reader:
// every info row must name the record at its place.
Dataset readTrajectories(const fs::path& folder) {
    const std::vector<std::string> tps = lines(readFile(folder / "run_trajectories.tps"));
    const std::vector<std::string> info = lines(readFile(folder / "run_info.txt"));
    EXPECT_EQ(info.at(0), "Configuration,Species/IntNode,Aligned_Stage,Rel_Pos,Age");
    std::string joined;
    std::size_t row = 1;
    for (const std::string& line : tps) {
        joined += line + "\n";
        if (line.rfind("ID=", 0) == 0) {
            const std::string& infoRow = info.at(row++);
            const std::string id = line.substr(3);
            EXPECT_EQ(infoRow.substr(0, id.size() + 1), id + ",");
            joined += "AGE=" + infoRow.substr(infoRow.rfind(',') + 1) + "\n";
        }
    }
    EXPECT_EQ(row, info.size()) << "the info table has rows without a TPS record";
    std::istringstream in(joined);
    return readDataFile(in, "run_trajectories.tps", RunSettings{});
}

class AnalysisRun : public ::testing::Test {
  protected:
    ProgramResult run(std::vector<std::string> options) {
        std::vector<std::string> arguments = {"-i", kSmallData, "-t", kSmallTree, "-u", "run"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return runProgram(VORLAN_EXECUTABLE, arguments, work_.path());
    }
    bool exists(const std::string& name) const { return fs::exists(work_.path() / name); }

    TemporaryDirectory work_;
};

TEST_F(AnalysisRun, WritesEveryResultAndCleansUp) {
    const ProgramResult result = run({});
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errorText;
    EXPECT_EQ(testing::withoutWarnings(result.errorText), "");
    expectInOrder(result.output,
                  {"\nPre-processing...", "\nSettings:", "\nNumber of Specimens: 120",
                   "\nNumber of landmarks: 12 in 2D", "\nNumber of Species: 5", "\nPenalty factor= 0",
                   "\nPenalty:0.000000", "\nRunning the analysis...", "\n--------------------------------",
                   "\nRunning the analysis...", "\nDONE!!!"});
    EXPECT_EQ(result.output.substr(result.output.size() - 8), "\nDONE!!!");

    EXPECT_EQ(work_.entries(), (std::vector<std::string>{"run_aln.tnt", "run_branches.csv", "run_info.txt",
                                                         "run_offset_tree.svg", "run_report.html",
                                                         "run_traj.svg", "run_trajectories.tps"}));
    for (const char* name : kWorkingFiles) {
        EXPECT_FALSE(exists(name)) << name;
    }
    EXPECT_TRUE(isWellFormedXml(readFile(work_.path() / "run_traj.svg")));
    EXPECT_TRUE(isWellFormedXml(readFile(work_.path() / "run_offset_tree.svg")));

    const Dataset trajectories = readTrajectories(work_.path());
    EXPECT_EQ(trajectories.landmarkCount, 12);
    EXPECT_EQ(trajectories.dimensionCount, 2);
    // Five species and four internal nodes, each with its own identifier stem.
    EXPECT_EQ(trajectories.speciesCount(), 9);
    EXPECT_GE(trajectories.specimensRead, 9 * 4); // no ontogeny is shorter than four stages
}

TEST_F(AnalysisRun, DrawsTheOnsetTreeFirstWithOptionM) {
    const ProgramResult result = run({"-m", "-c", "-p", "2"});
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errorText;
    expectInOrder(result.output, {"\nSvg tree file showing changes at the Onset", "\nPenalty factor= 2",
                                  "\nPenalty:", "\nDONE!!!"});
    EXPECT_TRUE(isWellFormedXml(readFile(work_.path() / "run_onset_tree.svg")));
    EXPECT_TRUE(isWellFormedXml(readFile(work_.path() / "run_offset_tree.svg")));
    EXPECT_LT(fs::last_write_time(work_.path() / "run_onset_tree.svg"),
              fs::last_write_time(work_.path() / "run_offset_tree.svg") + std::chrono::seconds(1));
    for (const char* name : kWorkingFiles) {
        EXPECT_FALSE(exists(name)) << name;
    }
}

// The original frame of comparison and the other analysis options all run to the end.
TEST_F(AnalysisRun, RunsWithEveryAnalysisOption) {
    const std::vector<std::vector<std::string>> optionSets = {
        {"-o"}, {"-z"}, {"-b"}, {"-p", "5", "-z", "-b"}};
    for (const std::vector<std::string>& options : optionSets) {
        SCOPED_TRACE(options.front());
        const ProgramResult result = run(options);
        ASSERT_EQ(result.exitStatus, 0) << result.output << result.errorText;
        EXPECT_TRUE(exists("run_trajectories.tps"));
        if (options.front() == "-o") {
            EXPECT_EQ(result.output.find("\nPenalty:"), std::string::npos);
            EXPECT_NE(result.output.find("original frame of comparsion"), std::string::npos);
        }
    }
}

// The results page of the example with every analysis option: a well-formed page that holds every
// section and names every species, with the morphospace's axes and their shares of variance.
TEST_F(AnalysisRun, WritesTheResultsPageOfTheExample) {
    const ProgramResult result =
        runProgram(VORLAN_EXECUTABLE,
                   {"-i", kExampleData, "-t", kExampleTree, "-u", "dolphins", "-y", "-r", "20", "-d", "pair"},
                   work_.path());
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errorText;
    const std::string page = readFile(work_.path() / "dolphins_report.html");
    EXPECT_TRUE(isWellFormedXml(page));
    for (const char* section :
         {"run", "tree", "ontogenies", "morphospace", "shapes", "branches", "disparity"}) {
        EXPECT_NE(page.find(std::string("<section id=\"") + section + "\">"), std::string::npos) << section;
    }
    for (const char* species : {"Delphinapterus", "Phocoena", "Lagenorhynchus", "Globicephala", "Stenella"}) {
        EXPECT_NE(page.find(species), std::string::npos) << species;
    }
    EXPECT_NE(page.find("<th scope=\"row\">Dimensions</th><td>3</td>"), std::string::npos);
    // Decay values and resampling support were computed: the tree and the table show them.
    EXPECT_EQ(page.find("not computed"), std::string::npos);
    EXPECT_NE(page.find(">decay "), std::string::npos);
    EXPECT_NE(page.find(">PC1 ("), std::string::npos);
    EXPECT_NE(page.find("% of variance)</text>"), std::string::npos);
    EXPECT_TRUE(refersToNothingOutside(page));
    EXPECT_TRUE(everyFigureCanBeSaved(page));
    for (const char* name : kWorkingFiles) {
        EXPECT_FALSE(exists(name)) << name;
    }
}

// --links: a wireframe of the data's landmarks is drawn in the page's shapes; a pair naming a
// landmark the data do not have (12 here) stops the run before it writes anything.
TEST_F(AnalysisRun, DrawsTheLinksOfLandmarksOrRefusesThemBeforeTheRun) {
    const auto writeLinks = [&](const std::string& text) {
        std::ofstream(work_.path() / "links.txt") << text;
    };
    writeLinks("1,2\n2 12\n\n12\t1\n");
    const ProgramResult drawn = run({"--links", "links.txt"});
    ASSERT_EQ(drawn.exitStatus, 0) << drawn.output << drawn.errorText;
    const std::string page = readFile(work_.path() / "run_report.html");
    EXPECT_TRUE(isWellFormedXml(page));
    EXPECT_EQ(page.find("--links FILE"), std::string::npos) << "no hint when the links are given";
    EXPECT_NE(page.find("stroke-width=\"1.2\""), std::string::npos);

    fs::remove(work_.path() / "run_report.html");
    writeLinks("1,2\n2,13\n");
    const ProgramResult refused = run({"--links", "links.txt", "-g", "5"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(
        refused.output,
        "\nError. Line 2 of the links file links.txt names landmark 13, but the data have landmarks 1 to 12");
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(work_.path())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"links.txt", "run_aln.tnt", "run_branches.csv", "run_info.txt",
                                              "run_offset_tree.svg", "run_traj.svg", "run_trajectories.tps"}))
        << "the earlier run's results stay, and nothing new is written";
}

TEST_F(AnalysisRun, ReadsTheExampleAsATextTable) {
    const std::string examples = VORLAN_EXAMPLES_DIR;
    const ProgramResult result = runProgram(
        VORLAN_EXECUTABLE, {"-i", examples + "/dolphins_gpa.txt", "39", "3", "-t", kExampleTree, "-u", "run"},
        work_.path());
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errorText;
    EXPECT_NE(
        result.output.find("\nNumber of Specimens: 58\nNumber of landmarks: 39 in 3D\nNumber of Species: 5"),
        std::string::npos);
    EXPECT_EQ(readTrajectories(work_.path()).dimensionCount, 3);
}

// Output prefixes that TNT's command language cannot carry (a blank, a ";") still give every
// result under its own name, and no other file is written or overwritten.
TEST_F(AnalysisRun, WritesTheResultsUnderAPrefixWithABlankOrSemicolon) {
    struct Case {
        std::vector<std::string> arguments;
        std::string folder; // where the results go, inside the working folder
        std::string prefix; // the results' names there
    };
    const Case cases[] = {
        {{"-i", kSmallData, "-t", kSmallTree, "-u", "my run", "-m"}, "", "my run"},
        {{"-i", kSmallData, "-t", kSmallTree, "-u", "results;v2", "-m"}, "", "results;v2"},
        {{"-i", "my data/frogs.tps", "-t", kSmallTree, "-m"}, "my data", "frogs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        const TemporaryDirectory work;
        fs::create_directory(work.path() / "my data");
        fs::copy_file(kSmallData, work.path() / "my data" / "frogs.tps");
        work.write("results", "a file of the user's");
        const ProgramResult result = runProgram(VORLAN_EXECUTABLE, c.arguments, work.path());
        ASSERT_EQ(result.exitStatus, 0) << result.output << result.errorText;

        const fs::path folder = work.path() / c.folder;
        std::vector<std::string> expected = {"_aln.tnt",         "_branches.csv",    "_info.txt",
                                             "_offset_tree.svg", "_onset_tree.svg",  "_report.html",
                                             "_traj.svg",        "_trajectories.tps"};
        for (std::string& name : expected) {
            name = c.prefix + name;
        }
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(c.prefix + "_", 0) == 0) {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected);
        EXPECT_TRUE(isWellFormedXml(readFile(folder / (c.prefix + "_onset_tree.svg"))));
        EXPECT_TRUE(isWellFormedXml(readFile(folder / (c.prefix + "_offset_tree.svg"))));
        // Besides the results, only what was there before the run.
        EXPECT_EQ(work.entries().size(), (c.folder.empty() ? expected.size() : 0) + 2);
        EXPECT_EQ(readFile(work.path() / "results"), "a file of the user's");
    }
}

// Without tnt next to vorlan or on the search path the run stops before any trajectory result.
TEST_F(AnalysisRun, StopsWhenTntCannotBeStarted) {
    const TemporaryDirectory alone;
    const fs::path vorlan = alone.path() / "vorlan";
    fs::copy_file(VORLAN_EXECUTABLE, vorlan);
    const ProgramResult result =
        runProgram(vorlan.string(), {"-i", kSmallData, "-t", kSmallTree, "-u", "run"}, work_.path(),
                   {"PATH=" + alone.path().string()});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(testing::withoutWarnings(result.errorText),
              "\nTNT could not be started!\nTNT executable should be is in the same folder than "
              "VORLAN");
    EXPECT_FALSE(exists("run_trajectories.tps"));
    EXPECT_FALSE(exists("run_info.txt"));
    EXPECT_FALSE(exists("run_traj.svg"));
    EXPECT_FALSE(exists("run_offset_tree.svg"));
    EXPECT_FALSE(exists("run_report.html"));
}

// A tnt that leaves the landmark log cut short: the run says so, goes on to the tree drawing and
// then fails; a tnt that writes nothing stops the run with a message naming the missing log.
// Either way no file of the run is left.
TEST_F(AnalysisRun, ReportsBrokenTntLogs) {
    const TemporaryDirectory bin;
    fs::copy_file(VORLAN_EXECUTABLE, bin.path() / "vorlan");
    const std::string realTnt = TNT_EXECUTABLE;
    struct Case {
        const char* name;
        std::string script;
        int exitStatus;
        std::string expected;
    };
    const Case cases[] = {
        {"truncated landmark log",
         "#!/bin/sh\n\"" + realTnt +
             "\" \"$@\" || exit $?\nif [ -f chg_2melko.tmp ]; then head -c 400 chg_2melko.tmp > cut.tmp; "
             "mv cut.tmp chg_2melko.tmp; fi\n",
         1, "\nLa cagamos Tordix"},
        {"no logs at all", "#!/bin/sh\nexit 0\n", 1, "\"trans.tmp\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryDirectory work;
        bin.write("tnt", c.script);
        fs::permissions(bin.path() / "tnt", fs::perms::owner_all);
        const ProgramResult result = runProgram(
            (bin.path() / "vorlan").string(), {"-i", kSmallData, "-t", kSmallTree, "-u", "run"}, work.path());
        EXPECT_EQ(result.exitStatus, c.exitStatus) << result.output << result.errorText;
        EXPECT_NE(result.output.find(c.expected), std::string::npos) << result.output;
        EXPECT_EQ(work.entries(), std::vector<std::string>{});
    }
}

} // namespace
} // namespace vorlan
