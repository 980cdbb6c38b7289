#include "tnt/tree_drawings.h"

#include "core/errors.h"
#include "tnt/placement.h"
#include "tnt_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace vorlan {
namespace {

using testing::readFile;
using testing::TemporaryWorkingFolder;
using testing::tntFolderIn;
using testing::treeFromParents;
using testing::writeFakeTnt;
namespace fs = std::filesystem;

// The file named by the script's "ttag &FILE" command.
constexpr const char* kDrawingNamed = "drawing=$(sed -n 's/^ttag &\\([^ ]*\\) .*/\\1/p' \"$3\")\n";

// Records the arguments and the tagged tree and script that each call is given, and draws.
const std::string kRecordingTnt =
    std::string("printf '%s\\n' \"$@\" >> calls.txt; cat \"$2\" \"$3\" >> calls.txt\n") + kDrawingNamed +
    "printf '<svg><g/></svg>\\n' > \"$drawing\"\n";

// Three species; species 0 starts one stage earlier and species 2 ends two stages later.
class TreeDrawings : public ::testing::Test {
  protected:
    // Nodes 0 and 1 hang from node 4, and nodes 2 and 4 from the root, 3. The order matters:
    // placeOntogenies() takes r before nodeToTnt is set, and the labels are made from r once both
    // are in place. With nodeToTnt the identity, a node has the same number in the tree and in
    // TNT's text.
    TreeDrawings() : tree(treeFromParents(3, {4, 4, 3, -1, 3})) {
        changes = {{-1, 0}, {0, 0}, {0, 2}, {0, 0}, {0, 0}};
        placeOntogenies(tree, changes, 8, r);
        r.nodeToTnt = {0, 1, 2, 3, 4};
        labels = writeChangeLabels(tree, changes, r);
        settings.outputPrefix = "run";
    }

    // Gives false when TNT could not be started; a TNT that ran but left no usable drawing shows
    // up as a RunError instead.
    bool draw() {
        return writeTreeDrawings(tree, r, changes, labels, support, settings, {folder.path().string(), ""},
                                 files, console, errors);
    }
    // The result of draw() is not looked at, so "no error" means only that no RunError was thrown.
    std::string drawError() {
        try {
            draw();
        } catch (const RunError& error) {
            return error.what();
        }
        return "no error";
    }

    // The text TNT should be given for one side: the tagged tree, then the drawing script.
    std::string expectedCall(int side, const std::string& tags, const std::string& svg) const {
        std::ostringstream text;
        // The recording script prints its three arguments one per line, then the contents of the
        // second and third, so the text starts with these names and goes on with the tree and the
        // script.
        text << "run_aln.tnt\n" << tags << "\nsvg.tmp\n";
        writeTaggedTree(text, tree, r, buildColourCodes(r, side, settings.blackIntermediate),
                        cutNodeLabels(labels, side), changes, side, support);
        text << treeDrawingScript(svg, side);
        return text.str();
    }

    // Declared first, so it is built before the other members and destroyed after them: the folder
    // still exists while files is being destroyed.
    TemporaryWorkingFolder folder;
    Tree tree;
    BranchChanges changes;
    AncestralReconstruction r;
    std::vector<std::string> labels;
    // Left as constructed; the call and the expected text both get this same object, so they agree
    // on it.
    BranchSupport support;
    RunSettings settings;
    RunFiles files;
    std::ostringstream console;
    std::ostringstream errors;
};

TEST_F(TreeDrawings, DrawsTheOffsetTreeOnlyByDefault) {
    writeFakeTnt(folder.path(), kRecordingTnt);
    EXPECT_TRUE(draw());
    // TNT works in the run's private folder; the drawing is moved out into place.
    const fs::path tnt = tntFolderIn();
    EXPECT_EQ(readFile(tnt / "calls.txt"), expectedCall(1, "run_tags_offset.tre", "run_offset_tree.svg"));
    EXPECT_EQ(console.str(), "\r" + std::string(34, ' '));
    EXPECT_EQ(readFile("run_offset_tree.svg"), "<svg><g/></svg>\n");
    EXPECT_FALSE(fs::exists(tnt / "svg.tmp"));
    EXPECT_FALSE(fs::exists(tnt / "run_tags_offset.tre"));
    files.commit();
    EXPECT_TRUE(tntFolderIn().empty());
}

TEST_F(TreeDrawings, DrawsOnsetsFirstWithEachSideCutFromTheSameLabels) {
    writeFakeTnt(folder.path(), kRecordingTnt);
    settings.offsetTreeOnly = false;
    settings.blackIntermediate = false;
    EXPECT_TRUE(draw());
    const std::string calls = readFile(tntFolderIn() / "calls.txt");
    EXPECT_EQ(calls, expectedCall(0, "run_tags_onset.tre", "run_onset_tree.svg") +
                         expectedCall(1, "run_tags_offset.tre", "run_offset_tree.svg"));
    EXPECT_NE(calls.find("Nd2|25%"), std::string::npos);
    EXPECT_FALSE(fs::exists(tntFolderIn() / "run_tags_onset.tre"));
}

TEST_F(TreeDrawings, GoesOnWithoutTheDrawingsWhenTntCannotBeStarted) {
    settings.offsetTreeOnly = false;
    EXPECT_FALSE(draw());
    const std::string couldNotStart =
        "\nTNT could not be started!\nTNT executable should be is in the same folder than VORLAN";
    EXPECT_EQ(errors.str(), couldNotStart + couldNotStart);
    EXPECT_TRUE(files.resultNames().empty());
    files.rollBack();
    EXPECT_EQ(fs::directory_iterator(folder.path()), fs::directory_iterator());
}

// A TNT that fails, is killed, or leaves a drawing missing, empty or cut ends the run naming the
// drawing; a drawing of an earlier run does not pass for this run's.
TEST_F(TreeDrawings, StopsNamingTheDrawingWhenTntDoesNotDrawItWhole) {
    const std::string svg = "\"run_offset_tree.svg\"";
    const std::string cut =
        "\nError. The drawing " + svg + " that TNT wrote is cut short or not well-formed SVG";
    const std::pair<std::string, std::string> cases[] = {
        {"exit 3\n", "\nError. TNT ended with exit status 3: " + svg + " cannot be used"},
        {"printf '<svg/>' > run_offset_tree.svg; kill -9 $$\n",
         "\nError. TNT was stopped by signal 9: " + svg + " cannot be used"},
        {"exit 0\n", "\nError. TNT did not write the drawing " + svg},
        {": > run_offset_tree.svg\n", cut},
        {"printf '<svg><g>' > run_offset_tree.svg\n", cut},
        {"printf '<svg><g></g></sv' > run_offset_tree.svg\n", cut},
        {"printf '<html></html>' > run_offset_tree.svg\n", cut},
    };
    for (const auto& [body, message] : cases) {
        SCOPED_TRACE(body);
        testing::writeFile("run_offset_tree.svg", "<svg>an earlier run's drawing</svg>");
        writeFakeTnt(folder.path(), body);
        EXPECT_EQ(drawError(), message);
        EXPECT_FALSE(fs::exists(tntFolderIn() / "svg.tmp"));
        EXPECT_FALSE(fs::exists(tntFolderIn() / "run_tags_offset.tre"));
        files.rollBack();
        EXPECT_EQ(readFile("run_offset_tree.svg"), "<svg>an earlier run's drawing</svg>");
    }
}

// A drawing that is well-formed but whose numbers cannot be drawn is refused like a cut one; the
// names, colours, units and path commands of an ordinary drawing pass.
TEST_F(TreeDrawings, RefusesADrawingWhoseNumbersAreNotFinite) {
    const std::string refused =
        "\nError. The drawing \"run_offset_tree.svg\" that TNT wrote cannot be used: ";
    // Each drawing is well-formed XML with one bad number, paired with the attribute the message
    // must quote. 1e999 is written like a number but is beyond the range of a double.
    const std::pair<std::string, std::string> cases[] = {
        {R"svg(<svg><line x1="nan" y1="0" x2="1" y2="2"/></svg>)svg", "x1=\"nan\""},
        {R"svg(<svg><circle cx="3" cy="-inf" r="1"/></svg>)svg", "cy=\"-inf\""},
        {R"svg(<svg width="1e999"><g/></svg>)svg", "width=\"1e999\""},
        {R"svg(<svg><text x="abc" y="2">Bufo</text></svg>)svg", "x=\"abc\""},
        {R"svg(<svg><path d="M 0 0 L 1 NaN"/></svg>)svg", "d=\"M 0 0 L 1 NaN\""},
        {R"svg(<svg viewBox="0 0 Infinity 10"><g/></svg>)svg", "viewBox=\"0 0 Infinity 10\""},
    };
    for (const auto& [drawing, fault] : cases) {
        SCOPED_TRACE(drawing);
        // The quoted 'EOF' keeps the shell from expanding anything inside the drawing.
        writeFakeTnt(folder.path(), "cat > run_offset_tree.svg <<'EOF'\n" + drawing + "\nEOF\n");
        const std::string error = drawError();
        // rfind() from position 0 can match only at the start, so this asks whether the error
        // begins with the fixed text; the faulty attribute is looked for separately.
        EXPECT_EQ(error.rfind(refused, 0), 0U) << error;
        EXPECT_NE(error.find(fault), std::string::npos) << error;
        // No earlier drawing exists in this test, so rolling back must leave nothing under the
        // name.
        files.rollBack();
        EXPECT_FALSE(fs::exists("run_offset_tree.svg"));
    }
    // Holds what a strict number check could trip over: a percentage, 12.5e1px (125 with a unit),
    // a negative exponent right after a comma, path letters, and the class "info", which begins
    // like "inf".
    const std::string ordinary =
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100%" height="12.5e1px" viewBox="0 0 400 125">)svg"
        R"svg(<path d="M10,20 L30.5,-4e-3 Z" stroke="rgb(255,0,0)" stroke-width="2"/>)svg"
        R"svg(<text x="5" y="7" font-family="Arial" class="info">Bufo_arenarum Nd0|25%</text></svg>)svg";
    writeFakeTnt(folder.path(), "cat > run_offset_tree.svg <<'EOF'\n" + ordinary + "\nEOF\n");
    EXPECT_EQ(drawError(), "no error");
}

// A prefix that TNT's command language cannot carry: TNT draws into a work file named in the
// script, which becomes the drawing once it is checked; nothing else is written. A prefix with a
// folder: TNT works in a private folder there, and its script names the drawing as seen from it.
TEST_F(TreeDrawings, DrawsUnderAPrefixTheScriptCannotCarry) {
    for (const std::string prefix : {"my run", "results;v2", "a&b"}) {
        SCOPED_TRACE(prefix);
        const TemporaryWorkingFolder inner;
        writeFakeTnt(inner.path(), kRecordingTnt);
        testing::writeFile(prefix, "a file of the user's");
        settings.outputPrefix = prefix;
        EXPECT_TRUE(writeTreeDrawings(tree, r, changes, labels, support, settings,
                                      {inner.path().string(), ""}, files, console, errors));
        const std::string calls = readFile(tntFolderIn() / "calls.txt");
        const std::size_t named = calls.find("ttag &tree_drawing.");
        ASSERT_NE(named, std::string::npos);
        EXPECT_EQ(calls.substr(named + 25, 5), ".svg ");
        EXPECT_EQ(readFile(prefix + "_offset_tree.svg"), "<svg><g/></svg>\n");
        EXPECT_EQ(readFile(prefix), "a file of the user's");
        EXPECT_EQ(files.resultNames(), std::vector<std::string>{prefix + "_offset_tree.svg"});
        files.commit();
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(inner.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::vector<std::string> expected = {prefix, prefix + "_offset_tree.svg", "tnt"};
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
    const TemporaryWorkingFolder outer;
    writeFakeTnt(outer.path(), kRecordingTnt);
    fs::create_directory("out");
    settings.outputPrefix = "out/run";
    EXPECT_TRUE(writeTreeDrawings(tree, r, changes, labels, support, settings, {outer.path().string(), ""},
                                  files, console, errors));
    EXPECT_NE(readFile(tntFolderIn("out") / "calls.txt").find("ttag &run_offset_tree.svg "),
              std::string::npos);
    files.commit();
    EXPECT_EQ(readFile("out/run_offset_tree.svg"), "<svg><g/></svg>\n");
    EXPECT_TRUE(tntFolderIn("out").empty());
}

} // namespace
} // namespace vorlan
