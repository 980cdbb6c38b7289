#include "results/trajectory_drawing.h"

#include "common/xml_check.h"
#include "results/writer_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using namespace vorlan;
using namespace vorlan::testing;

std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(VORLAN_FIXTURES_DIR) + "/results/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "(A (Bb Cc))": root 3 holds A and node 4, node 4 holds Bb and Cc.
Tree threeSpeciesTree() {
    Tree tree;
    tree.terminalCount = 3;
    tree.nodeCount = 5;
    tree.internalCount = 2;
    tree.parent = {3, 4, 4, -1, 3};
    tree.firstChild = {kNoChild, kNoChild, kNoChild, 0, 1};
    tree.nextSibling = {4, 2, kNoChild, kNoChild, kNoChild};
    tree.nodeOrder = {4, 3};
    return tree;
}

void place(AncestralReconstruction& reconstruction, const std::vector<std::pair<double, double>>& positions) {
    for (std::size_t node = 0; node < positions.size(); ++node) {
        reconstruction.onsetPosition[node] = positions[node].first;
        reconstruction.offsetPosition[node] = positions[node].second;
    }
}

// Names of at most five characters give a margin of 100; ten aligned stages of 190 units each;
// rows every 45 units from 80; the node at (2, 10) spans 480 to 2000.
TEST(TrajectoryDrawing, DrawsThreeSpeciesOnTenStages) {
    AncestralReconstruction reconstruction = emptyReconstruction(5, 10, 1);
    place(reconstruction, {{0, 10}, {2, 10}, {0, 8}, {2, 10}, {0, 10}});
    std::ostringstream svg;
    writeTrajectoryDrawing(svg, reconstruction, datasetOfSpecies({"A", "Bb", "Cc"}, 1, 2),
                           threeSpeciesTree());
    EXPECT_EQ(svg.str(), readFixture("three_species_traj.svg"));
    EXPECT_TRUE(isWellFormedXml(svg.str()));
}

// The longest name widens the margin (9 characters: 180, stages of (2000 - 180) / 8 = 227 units),
// internal nodes are labelled by TNT's numbers, and markup characters in a species name are
// written as entities so the file stays well-formed.
TEST(TrajectoryDrawing, MarginFollowsLongestNameAndNamesAreEscaped) {
    AncestralReconstruction reconstruction = emptyReconstruction(7, 8, 1);
    reconstruction.nodeToTnt = fourSpeciesNodeToTnt();
    place(reconstruction, {{0, 8}, {0, 8}, {0, 8}, {1, 8}, {0, 8}, {0, 8}, {0, 8}});
    std::ostringstream svg;
    writeTrajectoryDrawing(svg, reconstruction, datasetOfSpecies({"A&B<C>", "Dolphinus", "x", "y"}, 1, 2),
                           fourSpeciesTree());
    const std::string text = svg.str();
    EXPECT_TRUE(isWellFormedXml(text));
    for (const std::string& expected : {
             std::string("<svg width=\"5001\" height=\"650.000000\" "),
             std::string("> A&amp;B&lt;C&gt;   </text>"),
             std::string(
                 "y=\"305\" fill=\"black\"  font-size=\"30\" alignment-baseline=\"middle\"  font-style = "
                 "\"italic\"   > Node 6   </text>"),
             std::string("<line x1 = \"407.000000\" y1 = \"215\" x2 = \"1996.000000\" y2 = \"215\""),
             std::string("<line x1 = \"180\" y1 = \"40\" x2 = \"180\" y2 = \"385\" stroke-dasharray"),
             std::string(
                 "<text x= \"1882\" y = \"40\" font-size=\"30\" text-anchor=\"middle\" >  7 </text> "),
             std::string(
                 "<line x1 = \"1996\" y1 = \"40\" x2 = \"1996\" y2 = \"385\" stroke-dasharray=\"15,5\" "
                 "stroke = \"black\" stroke-width = \"3\"/>\n</svg>"),
         }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
}

// Names are written as the page writes them: bytes that are not UTF-8 (a Latin-1 e acute) as
// character references, control characters as U+FFFD; valid UTF-8 and quotes byte for byte.
TEST(TrajectoryDrawing, NamesThatAreNotUtf8BecomeCharacterReferences) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"Rana\xE9", "> Rana&#xE9;   </text>"},
        {"Hyl\xC3\xA9 \"b\" 'c'", "> Hyl\xC3\xA9 \"b\" 'c'   </text>"},
        {"Bell\x01", "> Bell&#xFFFD;   </text>"},
        {"y", "> y   </text>"},
    };
    std::vector<std::string> speciesNames;
    for (const auto& name : names) {
        speciesNames.push_back(name.first);
    }
    AncestralReconstruction reconstruction = emptyReconstruction(7, 8, 1);
    reconstruction.nodeToTnt = fourSpeciesNodeToTnt();
    place(reconstruction, {{0, 8}, {0, 8}, {0, 8}, {1, 8}, {0, 8}, {0, 8}, {0, 8}});
    std::ostringstream svg;
    writeTrajectoryDrawing(svg, reconstruction, datasetOfSpecies(speciesNames, 1, 2), fourSpeciesTree());
    const std::string text = svg.str();
    EXPECT_TRUE(isWellFormedXml(text));
    for (const auto& name : names) {
        EXPECT_NE(text.find(name.second), std::string::npos) << name.second;
    }
    EXPECT_EQ(text.find('\xE9'), std::string::npos);
}

} // namespace
