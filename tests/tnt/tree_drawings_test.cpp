#include "tnt/tree_drawings.h"

#include "tnt/placement.h"
#include "tnt_test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorlan {
namespace {

using testing::readFile;
using testing::TemporaryWorkingFolder;
using testing::treeFromParents;
using testing::writeFakeTnt;
namespace fs = std::filesystem;

// Records the arguments and the tagged tree and script that each call is given.
constexpr const char* kRecordingTnt = "printf '%s\\n' \"$@\" >> calls.txt; cat \"$2\" \"$3\" >> calls.txt\n";

// Three species; species 0 starts one stage earlier and species 2 ends two stages later.
class TreeDrawings : public ::testing::Test {
  protected:
    TreeDrawings() : tree(treeFromParents(3, {4, 4, 3, -1, 3})) {
        changes = {{-1, 0}, {0, 0}, {0, 2}, {0, 0}, {0, 0}};
        placeOntogenies(tree, changes, 8, r);
        r.nodeToTnt = {0, 1, 2, 3, 4};
        labels = writeChangeLabels(tree, changes, r);
        settings.outputPrefix = "run";
    }

    void draw() {
        writeTreeDrawings(tree, r, changes, labels, support, settings, {folder.path().string(), ""}, files,
                          console, errors);
    }
    // The text TNT should be given for one side: the tagged tree, then the drawing script.
    std::string expectedCall(int side, const std::string& tags, const std::string& svg) const {
        std::ostringstream text;
        text << "run_aln.tnt\n" << tags << "\nsvg.tmp\n";
        writeTaggedTree(text, tree, r, buildColourCodes(r, side, settings.blackIntermediate),
                        cutNodeLabels(labels, side), changes, side, support);
        text << treeDrawingScript(svg, side);
        return text.str();
    }

    TemporaryWorkingFolder folder;
    Tree tree;
    BranchChanges changes;
    AncestralReconstruction r;
    std::vector<std::string> labels;
    BranchSupport support;
    RunSettings settings;
    RunFiles files;
    std::ostringstream console;
    std::ostringstream errors;
};

TEST_F(TreeDrawings, DrawsTheOffsetTreeOnlyByDefault) {
    writeFakeTnt(folder.path(), kRecordingTnt);
    draw();
    EXPECT_EQ(readFile("calls.txt"), expectedCall(1, "run_tags_offset.tre", "run_offset_tree.svg"));
    EXPECT_EQ(console.str(), "\r" + std::string(34, ' '));
    EXPECT_FALSE(fs::exists("svg.tmp"));
    EXPECT_FALSE(fs::exists("run_tags_offset.tre"));
}

TEST_F(TreeDrawings, DrawsOnsetsFirstWithEachSideCutFromTheSameLabels) {
    writeFakeTnt(folder.path(), kRecordingTnt);
    settings.offsetTreeOnly = false;
    settings.blackIntermediate = false;
    draw();
    EXPECT_EQ(readFile("calls.txt"), expectedCall(0, "run_tags_onset.tre", "run_onset_tree.svg") +
                                         expectedCall(1, "run_tags_offset.tre", "run_offset_tree.svg"));
    EXPECT_NE(readFile("calls.txt").find("Nd2|25%"), std::string::npos);
    EXPECT_FALSE(fs::exists("run_tags_onset.tre"));
}

TEST_F(TreeDrawings, GoesOnWithoutTheDrawingsWhenTntCannotBeStarted) {
    settings.offsetTreeOnly = false;
    draw();
    const std::string couldNotStart =
        "\nTNT could not be started!\nTNT executable should be is in the same folder than VORLAN";
    EXPECT_EQ(errors.str(), couldNotStart + couldNotStart);
    EXPECT_EQ(fs::directory_iterator(folder.path()), fs::directory_iterator());
}

} // namespace
} // namespace vorlan
