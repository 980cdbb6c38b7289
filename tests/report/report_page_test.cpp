#include "report/report_page.h"

#include "common/test_data.h"
#include "common/xml_check.h"
#include "results/writer_fixtures.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vorlan;
using namespace vorlan::testing;

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The four-species tree "(A ((B C) D))" on six aligned stages. The root (node 4) spans 1 to 5,
// and so do A, node 5 and D; node 6 starts one stage earlier than node 5, and B ends one stage
// later than node 6. Species B's name holds markup.
class ReportPage : public ::testing::Test {
  protected:
    ReportPage()
        : data_(datasetOfSpecies({"Alpha", "B<i>&amp;", "Gamma", "Delta"}, 3, 2)), tree_(fourSpeciesTree()),
          reconstruction_(emptyReconstruction(7, 6, 3)), branchChange_(7, {0, 0}) {
        reconstruction_.nodeToTnt = fourSpeciesNodeToTnt();
        const double onsets[] = {1, 0, 0, 1, 1, 1, 0};
        const double offsets[] = {5, 6, 5, 5, 5, 5, 5};
        branchChange_[6] = {-1, 0};
        branchChange_[1] = {0, 1};
        for (int node = 0; node < 7; ++node) {
            const std::size_t n = static_cast<std::size_t>(node);
            reconstruction_.onsetPosition[n] = onsets[n];
            reconstruction_.offsetPosition[n] = offsets[n];
            reconstruction_.nodeOnsetAge[n] = 1.5 + node;
            reconstruction_.nodeOffsetAge[n] = 20.25 + node;
            for (int k = static_cast<int>(onsets[n]); k < static_cast<int>(offsets[n]); ++k) {
                reconstruction_.coveredStages[n * 6 + static_cast<std::size_t>(k)] = 1;
                Configuration shape = reconstruction_.nodeStage(node, k);
                // A triangle that grows along the ontogeny and differs a little between nodes.
                shape[0] = {0.0, 0.0, 0.0};
                shape[1] = {1.0 + 0.2 * k, 0.05 * node, 0.0};
                shape[2] = {0.5, 1.0 + 0.1 * k * node / 6.0, 0.0};
            }
        }
        labels_ = {"", "0%|25%", "", "", "4_", "", "-25%|0%"};
        settings_.inputPath = "data/<frogs>.tps";
        settings_.treePath = "frogs.tre";
        settings_.outputPrefix = "frogs";
    }

    std::string page(const BranchSupport& support = {}) const {
        const ReportInput input{.settings = settings_,
                                .data = data_,
                                .tree = tree_,
                                .reconstruction = reconstruction_,
                                .branchChange = branchChange_,
                                .nodeLabels = labels_,
                                .support = support,
                                .stepPenalty = 0.125,
                                .stageCount = 8};
        std::ostringstream out;
        writeReportPage(out, input);
        return out.str();
    }

    RunSettings settings_;
    Dataset data_;
    Tree tree_;
    AncestralReconstruction reconstruction_;
    BranchChanges branchChange_;
    std::vector<std::string> labels_;
};

TEST_F(ReportPage, IsWellFormedAndHoldsEverySectionButDisparityWithoutIt) {
    const std::string html = page();
    EXPECT_TRUE(isWellFormedXml(html));
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    for (const char* id : {"run", "tree", "ontogenies", "morphospace", "shapes", "branches"}) {
        EXPECT_NE(html.find(std::string("<section id=\"") + id + "\">"), std::string::npos) << id;
    }
    EXPECT_EQ(html.find("id=\"disparity\""), std::string::npos);
    // Self-contained: nothing is fetched.
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_EQ(html.find("http://www.w3.org/2000/svg\" href"), std::string::npos);
    EXPECT_EQ(html.find("<link"), std::string::npos);
}

TEST_F(ReportPage, EscapesNamesAndPathsFromTheUsersFiles) {
    const std::string html = page();
    EXPECT_EQ(html.find("B<i>"), std::string::npos);
    EXPECT_EQ(html.find("<frogs>"), std::string::npos);
    EXPECT_NE(html.find("B&lt;i&gt;&amp;amp;"), std::string::npos);
    EXPECT_NE(html.find("data/&lt;frogs&gt;.tps"), std::string::npos);
}

TEST_F(ReportPage, ShowsTheRunsCountsAndPenalty) {
    const std::string html = page();
    for (const char* row :
         {"<th scope=\"row\">Species</th><td>4</td>", "<th scope=\"row\">Landmarks</th><td>3</td>",
          "<th scope=\"row\">Dimensions</th><td>2</td>",
          "<th scope=\"row\">Stages per species</th><td>8</td>",
          "<th scope=\"row\">Aligned stages</th><td>6</td>",
          "<th scope=\"row\">Step penalty</th><td>0.125000"}) {
        EXPECT_NE(html.find(row), std::string::npos) << row;
    }
}

// Each branch's change comes from the node positions: node 6 (TNT's 5) starts a stage before its
// parent; B ends one stage after node 6. The labels are the change labels of the tree drawings.
TEST_F(ReportPage, ListsEveryBranchWithItsChange) {
    const std::string html = page();
    EXPECT_EQ(countOf(html, "</td></tr>\n") - countOf(html, "<th scope=\"row\">"), 6u)
        << "one row per branch";
    EXPECT_NE(
        html.find(
            "<tr><td>IntNod6</td><td>IntNod5</td><td class=\"kind\">onset earlier</td><td class=\"number\">"
            "\u22121</td><td class=\"number\">0</td><td class=\"number\">-25%|0%</td>"),
        std::string::npos);
    EXPECT_NE(html.find("<tr><td>IntNod5</td><td><i class=\"species\">B&lt;i&gt;&amp;amp;</i></td><td "
                        "class=\"kind\">offset "
                        "later</td><td class=\"number\">0</td><td class=\"number\">+1</td>"),
              std::string::npos);
    EXPECT_EQ(countOf(html, "not computed"), 12u);
}

// Decay values and support appear for the sides of a branch that changed, dashes elsewhere.
TEST_F(ReportPage, ShowsDecayAndSupportWhenComputed) {
    BranchSupport support;
    support.decay = true;
    support.resampling = true;
    support.decayValue.assign(7, {0.0, 0.0});
    support.supportPercent.assign(7, {0.0, 0.0});
    support.decayValue[6] = {1.5, 0.0};
    support.supportPercent[6] = {85.0, 0.0};
    support.decayValue[1] = {0.0, -1.0};
    support.supportPercent[1] = {0.0, 40.0};
    const std::string html = page(support);
    EXPECT_TRUE(isWellFormedXml(html));
    EXPECT_EQ(html.find("not computed"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"number\">1.5|\u2013</td><td class=\"number\">85%|\u2013</td>"),
              std::string::npos);
    EXPECT_NE(html.find("<td class=\"number\">\u2013|-1.0</td><td class=\"number\">\u2013|40%</td>"),
              std::string::npos);
    EXPECT_NE(html.find(">decay 1.5|\u2013  support 85%|\u2013</text>"), std::string::npos);
}

// The disparity chart leaves out the stages without a value: the line breaks there.
TEST_F(ReportPage, DrawsTheDisparityWhenComputed) {
    settings_.disparityOutput = true;
    settings_.disparityMode = DisparityMode::Variance;
    for (const double value : {0.5, kNoDisparity, 0.25, 0.75, 1.0, kNoDisparity}) {
        reconstruction_.stageDisparity.push_back({value, value == kNoDisparity ? 1 : 3, 0.0});
    }
    const std::string html = page();
    EXPECT_TRUE(isWellFormedXml(html));
    const std::string section = html.substr(html.find("<section id=\"disparity\">"));
    EXPECT_EQ(countOf(section, "<polyline"), 2u);
    EXPECT_EQ(countOf(section, "<circle"), 4u);
    EXPECT_NE(section.find("Variance of distances to the consensus"), std::string::npos);
}

// Shapes near the ends of the doubles: a figure whose values cannot be scaled says so in place of
// coordinates that are not numbers, and the rest of the page is drawn as usual.
TEST_F(ReportPage, SaysWhichFiguresCannotBeDrawnAndHoldsNoNumberThatIsNotOne) {
    struct Case {
        double shapeFactor;
        double disparity;
        std::vector<std::string> undrawable;
    };
    const std::vector<Case> cases = {
        {1e-308, 0.5, {"The figure of the shapes"}},
        {1e308, 0.5, {"The figure of the shapes"}},
        {1.0, 1.7e308, {"The chart of the disparity"}},
    };
    const AncestralReconstruction original = reconstruction_;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shapeFactor);
        reconstruction_ = original;
        for (int i = 0; i < reconstruction_.nodeStages.size(); ++i) {
            for (Landmark& landmark : reconstruction_.nodeStages[i]) {
                landmark.x *= c.shapeFactor;
                landmark.y *= c.shapeFactor;
            }
        }
        settings_.disparityOutput = true;
        reconstruction_.stageDisparity = {{0.25, 3, 0.0}, {c.disparity, 3, 1.0}};
        const std::string html = page();
        EXPECT_TRUE(isWellFormedXml(html));
        EXPECT_FALSE(std::regex_search(html, std::regex("\\b(nan|inf)\\b", std::regex::icase)));
        EXPECT_EQ(countOf(html, "cannot be drawn"), c.undrawable.size());
        for (const std::string& figure : c.undrawable) {
            EXPECT_NE(html.find(figure + " cannot be drawn"), std::string::npos) << figure;
        }
    }
}

} // namespace
