#include "tnt/trajectory_run.h"

#include "core/errors.h"
#include "tnt_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace vorlan {
namespace {

using testing::addSpecimen;
using testing::datasetOfSpecies;
using testing::readFile;
using testing::TemporaryWorkingFolder;
using testing::treeFromParents;
using testing::writeFakeTnt;
namespace fs = std::filesystem;

// Eight "TOTAL" blocks of one node line each (the root of two species, two landmarks), then the
// tree's closing "TOTAL" line.
std::string landmarkReport(const std::string& firstNodeLine) {
    std::string report = "Landmark optimisation\nTOTAL 1.0\n" + firstNodeLine + "\n";
    for (int k = 1; k < 8; ++k) {
        report += "TOTAL 1.0\n2 1,2 3,4\n";
    }
    return report + "TOTAL 8.0\n";
}

// A fake TNT that records every call and answers the landmark and ages scripts with the given logs.
std::string answeringTnt(const std::string& landmarkLog) {
    return "printf '%s ' \"$@\" >> calls.txt; echo >> calls.txt\n"
           "case \"$2\" in\n"
           "chg_2tnt.tmp) printf '2 2\\n' > trans.tmp; printf '" +
           landmarkLog +
           "' > chg_2melko.tmp ;;\n"
           "ages.tmp) cp ages.tmp ages_seen.txt; printf '0 1 2\\n1 3 4\\n2 5.5 6.5\\n' > cont.tmp ;;\n"
           "esac\n";
}

// Two species without timing changes, so both sit on (0, 8) like the root; species A has a
// specimen at stages 0, 3 and 7, species B at stages 0 and 7.
class TrajectoryRun : public ::testing::Test {
  protected:
    TrajectoryRun() : data(datasetOfSpecies({"A", "B"}, 2, 2)), tree(treeFromParents(2, {2, 2, -1})) {
        addSpecimen(data, 0, 1.0, 0.0, 1.0);
        addSpecimen(data, 0, 2.0, 0.5, 2.0);
        addSpecimen(data, 0, 3.0, 1.0, 3.0);
        addSpecimen(data, 1, 1.5, 0.0, 4.0);
        addSpecimen(data, 1, 2.5, 1.0, 5.0);
        settings.outputPrefix = "run";
        changes.assign(3, {0, 0});
    }

    AncestralReconstruction run() {
        return reconstructTrajectories(data, tree, settings, changes, {(folder.path() / "bin").string(), ""},
                                       files, console, errors);
    }
    std::string runError() {
        try {
            run();
        } catch (const RunError& error) {
            return error.what();
        }
        return "no error";
    }
    static std::vector<std::string> filesInFolder(const fs::path& where = fs::current_path()) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(where)) {
            if (entry.is_regular_file()) {
                names.push_back(entry.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static fs::path tntFolder() { return testing::tntFolderIn(); }

    TemporaryWorkingFolder folder;
    Dataset data;
    Tree tree;
    RunSettings settings;
    BranchChanges changes;
    RunFiles files;
    std::ostringstream console;
    std::ostringstream errors;
};

TEST_F(TrajectoryRun, ReadsShapesAndAgesBackAndWritesTheResultFiles) {
    writeFakeTnt(folder.path() / "bin", answeringTnt(landmarkReport("2 1,2 3,4")));
    const AncestralReconstruction r = run();

    EXPECT_EQ(console.str(), "\n--------------------------------");
    // TNT worked in the run's private folder (mode 0700), on a copy of the data file there.
    const fs::path tnt = tntFolder();
    ASSERT_FALSE(tnt.empty());
    EXPECT_EQ(fs::status(tnt).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(readFile(tnt / "calls.txt"), "run_aln.tnt chg_2tnt.tmp \nages.tmp ages.tmp \n");
    EXPECT_EQ(readFile(tnt / "run_aln.tnt"), readFile("run_aln.tnt"));
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"run_aln.tnt", "run_info.txt", "run_traj.svg",
                                                         "run_trajectories.tps"}));
    EXPECT_EQ(r.alignedStageCount, 8);
    EXPECT_EQ(r.nodeStage(2, 5)[1].y, 4.0);
    EXPECT_EQ(r.nodeStage(0, 3)[0].x, 2.0);
    EXPECT_TRUE(isMissing(r.nodeStage(1, 3)));
    EXPECT_EQ(r.nodeOnsetAge, (std::vector<double>{1.0, 3.0, 5.5}));
    EXPECT_EQ(r.nodeOffsetAge, (std::vector<double>{2.0, 4.0, 6.5}));
    // The ages handed to TNT are the mean ages of the specimens at each end.
    EXPECT_NE(readFile(tnt / "ages_seen.txt").find("\nA_0 1.000 3.000\nB_1 1.500 2.500\n"),
              std::string::npos);
    EXPECT_NE(readFile("run_aln.tnt").find("\nB 4.000000,5.000000 4.000000,5.000000 |? ? |"),
              std::string::npos);
    EXPECT_NE(readFile("run_info.txt").find("IntNod2/Stg_7_Offset,2,7,1.000,6.500\n"), std::string::npos);
}

TEST_F(TrajectoryRun, GoesOnWithThePlacementWhenABlockIsTruncated) {
    writeFakeTnt(folder.path() / "bin", answeringTnt(landmarkReport("2 1,2")));
    const AncestralReconstruction r = run();

    EXPECT_EQ(console.str(), "Error! Configuration 0 has less than 2 lands (line 3)"
                             "\n Error reading tmp data at line 3 \nLa cagamos Tordix");
    EXPECT_EQ(readFile(tntFolder() / "calls.txt"), "run_aln.tnt chg_2tnt.tmp \n");
    // The logs and the script stay until the run ends; no result of the later steps is written.
    EXPECT_EQ(filesInFolder(tntFolder()),
              (std::vector<std::string>{"calls.txt", "chg_2melko.tmp", "chg_2tnt.tmp", "run_aln.tnt",
                                        "trans.tmp"}));
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"run_aln.tnt"}));
    EXPECT_EQ(r.offsetPosition, (std::vector<double>{8.0, 8.0, 8.0}));
    EXPECT_EQ(r.nodeToTnt, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(r.trajectoriesWritten);
}

// Files of the user's named like TNT's logs and scripts neither pass for TNT's logs nor are
// removed: TNT works in a folder of its own.
TEST_F(TrajectoryRun, StopsNamingTheLogWhenTntWritesNothing) {
    writeFakeTnt(folder.path() / "bin", "exit 0\n");
    const std::string log = landmarkReport("2 1,2 3,4");
    for (const char* name :
         {"trans.tmp", "chg_2melko.tmp", "chg_2tnt.tmp", "ages.tmp", "cont.tmp", "svg.tmp"}) {
        testing::writeFile(name, name == std::string("trans.tmp") ? "2 2\n" : log);
    }
    EXPECT_EQ(runError(), "\nError. TNT log \"trans.tmp\" not found");
    EXPECT_EQ(console.str(), "");
    EXPECT_FALSE(fs::exists("run_traj.svg"));
    files.rollBack();
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"ages.tmp", "chg_2melko.tmp", "chg_2tnt.tmp",
                                                         "cont.tmp", "svg.tmp", "trans.tmp"}));
    EXPECT_EQ(readFile("trans.tmp"), "2 2\n");
    EXPECT_EQ(readFile("ages.tmp"), log);
}

TEST_F(TrajectoryRun, StopsNamingTheLogWhenTntWritesOnlyPartOfIt) {
    writeFakeTnt(folder.path() / "bin", answeringTnt("TOTAL\\n2 1,2 3,4\\nTOTAL\\n"));
    EXPECT_EQ(runError(), "\nError. TNT log \"chg_2melko.tmp\" ends before it is complete");
    EXPECT_FALSE(fs::exists("run_traj.svg"));
}

// A TNT that fails or is killed after writing whole logs: what it wrote cannot be trusted.
TEST_F(TrajectoryRun, StopsNamingTheLogWhenTntFailsOrIsKilled) {
    const std::string answer = answeringTnt(landmarkReport("2 1,2 3,4"));
    const std::pair<std::string, std::string> cases[] = {
        {answer + "exit 2\n", "\nError. TNT ended with exit status 2: \"trans.tmp\" cannot be used"},
        {answer + "[ \"$1\" = ages.tmp ] && kill -9 $$\nexit 0\n",
         "\nError. TNT was stopped by signal 9: \"cont.tmp\" cannot be used"},
    };
    for (const auto& [body, message] : cases) {
        SCOPED_TRACE(message);
        writeFakeTnt(folder.path() / "bin", body);
        EXPECT_EQ(runError(), message);
        EXPECT_FALSE(fs::exists("run_trajectories.tps"));
    }
    // The log of the failed run is the run's own: taken back with its files and TNT's folder.
    EXPECT_TRUE(fs::exists(tntFolder() / "cont.tmp"));
    files.rollBack();
    EXPECT_TRUE(tntFolder().empty());
}

TEST_F(TrajectoryRun, StopsWhenTntCannotBeStarted) {
    EXPECT_EQ(runError(), "");
    EXPECT_EQ(errors.str(),
              "\nTNT could not be started!\nTNT executable should be is in the same folder than VORLAN");
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"run_aln.tnt"}));
}

} // namespace
} // namespace vorlan
