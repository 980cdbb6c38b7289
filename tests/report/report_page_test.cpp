#include "report/report_page.h"

#include "common/page_check.h"
#include "common/test_data.h"
#include "common/xml_check.h"
#include "report/report_svg.h"
#include "report/trajectory_figure.h"
#include "results/trajectory_drawing.h"
#include "results/writer_fixtures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>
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

std::string sectionOf(const std::string& html, const std::string& id) {
    const std::size_t from = html.find("<section id=\"" + id + "\">");
    return html.substr(from, html.find("</section>", from) - from);
}

// The value of attribute `name` in the first element at or after `from`.
double attribute(const std::string& text, const std::string& name, std::size_t from = 0) {
    const std::size_t at = text.find(" " + name + "=\"", from);
    return at == std::string::npos ? -1.0 : std::stod(text.substr(at + name.size() + 3));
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

    std::string page(const BranchSupport& support = {}, const std::vector<LandmarkLink>& links = {},
                     const ResultWarnings& warnings = {}) const {
        const ReportInput input{.settings = settings_,
                                .data = data_,
                                .tree = tree_,
                                .reconstruction = reconstruction_,
                                .branchChange = branchChange_,
                                .nodeLabels = labels_,
                                .support = support,
                                .stepPenalty = 0.125,
                                .stageCount = 8,
                                .links = links,
                                .warnings = warnings};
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
}

// The page refers to nothing outside itself, and every figure (the disparity's too, and a 3D
// run's shapes with their script) has a link that saves it as an SVG file of its own, named after
// the prefix without its folders.
TEST_F(ReportPage, RefersToNothingOutsideAndEveryFigureCanBeSaved) {
    settings_.disparityOutput = true;
    reconstruction_.stageDisparity.push_back({0.5, 3, 0.0});
    settings_.outputPrefix = "out/frogs";
    for (const int dimensions : {2, 3}) {
        SCOPED_TRACE(dimensions);
        data_.dimensionCount = dimensions;
        const std::string html = page({}, {{0, 1}, {1, 2}});
        EXPECT_TRUE(refersToNothingOutside(html));
        EXPECT_TRUE(everyFigureCanBeSaved(html));
        for (const char* figure : {"tree", "ontogenies", "morphospace", "shapes", "disparity"}) {
            EXPECT_NE(html.find(std::string("download=\"frogs_") + figure + ".svg\""), std::string::npos)
                << figure;
        }
        EXPECT_EQ(html.find("<script>") != std::string::npos, dimensions == 3);
    }
}

// The sections are numbered in page order, the disparity taking its place when there is one, and
// the contents bar lists the same numbers.
TEST_F(ReportPage, NumbersTheSectionsInOrder) {
    settings_.disparityOutput = true;
    reconstruction_.stageDisparity.push_back({0.5, 3, 0.0});
    const std::string html = page();
    const char* const ids[] = {"run",      "tree",      "ontogenies", "morphospace", "shapes",
                               "branches", "disparity", "data",       "files"};
    int number = 1;
    for (const char* id : ids) {
        const std::string heading =
            std::string("<section id=\"") + id + "\">\n<h2>" + std::to_string(number) + ". ";
        EXPECT_NE(html.find(heading), std::string::npos) << id;
        EXPECT_NE(html.find("<a href=\"#" + std::string(id) + "\">" + std::to_string(number) + ". "),
                  std::string::npos)
            << id;
        ++number;
    }
}

// Warnings that bear on the results stand in one box before the first section, escaped; a run
// without them has no box.
TEST_F(ReportPage, ShowsTheWarningsInOneBoxBeforeTheResults) {
    EXPECT_EQ(page().find("class=\"warnings-box\""), std::string::npos);
    const std::string html = page({}, {}, {{"The data look <unaligned>."}, {"Species B is thin."}});
    EXPECT_TRUE(isWellFormedXml(html));
    EXPECT_EQ(countOf(html, "class=\"warnings-box\""), 1u);
    const std::size_t box = html.find("class=\"warnings-box\"");
    EXPECT_LT(box, html.find("<section id=\"run\">"));
    EXPECT_NE(html.find("<li>The data look &lt;unaligned&gt;.</li>", box), std::string::npos);
    EXPECT_NE(html.find("<li>Species B is thin.</li>", box), std::string::npos);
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

// The options that prepared the specimens and read the tree are named in the run's facts, in the
// order the run applies them.
TEST_F(ReportPage, NamesThePreparationsAndTreeOptionsOfTheRun) {
    settings_.missingMark = MissingMark::Code;
    settings_.missingCode = 9999;
    settings_.estimation = MissingEstimation::Drop;
    settings_.curvePoints = 12;
    settings_.alignment = Alignment::Shape;
    settings_.slide = SlideCriterion::ProcrustesDistance;
    settings_.allTrees = true;
    settings_.burnin = 25;
    const std::string html = page();
    const std::size_t missing = html.find("landmarks coded 9999, NA or ? missing (--missing), dropped");
    const std::size_t curves = html.find("every curve resampled to 12 semilandmarks (--curves)");
    const std::size_t slid = html.find("slid to the least Procrustes distance (--slide procrustes)");
    const std::size_t aligned = html.find("specimens superimposed first");
    ASSERT_NE(missing, std::string::npos);
    ASSERT_NE(curves, std::string::npos);
    ASSERT_NE(slid, std::string::npos);
    EXPECT_LT(missing, curves);
    EXPECT_LT(slid, aligned);
    for (const char* option : {"every tree of the file (--trees all)", "25 trees skipped first (--burnin)"}) {
        EXPECT_NE(html.find(option), std::string::npos) << option;
    }
}

// Each branch's change comes from the node positions: node 6 (TNT's 5) starts a stage before its
// parent; B ends one stage after node 6. The labels are the change labels of the tree drawings.
TEST_F(ReportPage, ListsEveryBranchWithItsChange) {
    const std::string html = page();
    EXPECT_EQ(countOf(sectionOf(html, "branches"), "</td></tr>\n"), 6u) << "one row per branch";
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
    EXPECT_NE(html.find(">decay 1.5|\u2013</text>"), std::string::npos);
    EXPECT_NE(html.find(">support 85%|\u2013</text>"), std::string::npos);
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
    // The points belong to the chart: outside its <svg> a browser shows their counts as loose text.
    const std::size_t chart = section.find("<svg");
    const std::string drawing = section.substr(chart, section.find("</svg>") - chart);
    EXPECT_EQ(countOf(drawing, "<polyline"), 2u);
    EXPECT_EQ(countOf(drawing, "<circle"), 4u);
    EXPECT_EQ(countOf(section, "fill=\"white\""), 0u) << "every point rests on 3 species";
    reconstruction_.stageDisparity[2].pairCount = 2;
    const std::string thin = page();
    EXPECT_EQ(countOf(thin.substr(thin.find("<section id=\"disparity\">")), "fill=\"white\""), 1u);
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

// The tree scales with the page's column (a viewBox, width 100%), and every tip name, however
// long, lies inside the drawing.
TEST_F(ReportPage, TheTreeFitsTheColumnWithItsTipNames) {
    for (const std::string& longName : {std::string("Gamma"), std::string(70, 'G')}) {
        SCOPED_TRACE(longName.size());
        data_.species[2].name = longName;
        const std::string tree = sectionOf(page(), "tree");
        const std::size_t svg = tree.find("<svg class=\"tree\"");
        ASSERT_NE(svg, std::string::npos);
        const std::string tag = tree.substr(svg, tree.find('>', svg) - svg);
        EXPECT_NE(tag.find(" width=\"100%\""), std::string::npos);
        EXPECT_EQ(tag.find(" height="), std::string::npos) << "the height follows the width";
        const std::size_t box = tag.find("viewBox=\"0 0 ");
        ASSERT_NE(box, std::string::npos);
        const double width = std::stod(tag.substr(box + 13));
        EXPECT_LE(width, kFigureWidth);
        for (const std::string& name : {std::string("Alpha"), longName, std::string("Delta")}) {
            const std::size_t text = tree.rfind("<text", tree.find(">" + name + "</text>"));
            ASSERT_NE(text, std::string::npos) << name;
            EXPECT_LE(attribute(tree, "x", text) + textWidth(name, 13.0), width) << name;
        }
    }
}

// A change found by 16% of the replicates is drawn dotted and faint; one found by 94% solid. Each
// half names its heterochrony term when the pointer rests on it.
TEST_F(ReportPage, DrawsTheSupportOfEachChangeVisibly) {
    BranchSupport support;
    support.resampling = true;
    support.supportPercent.assign(7, {0.0, 0.0});
    support.supportPercent[6] = {16.0, 0.0};
    support.supportPercent[1] = {0.0, 94.0};
    const std::string tree = sectionOf(page(support), "tree");
    const auto halfDrawn = [&](const std::string& title) {
        const std::size_t at = tree.find("<title>" + title);
        EXPECT_NE(at, std::string::npos) << title;
        const std::size_t line = tree.rfind("<line", at);
        return tree.substr(line, at - line);
    };
    EXPECT_NE(halfDrawn("IntNod5: onset \u22121 aligned stages (predisplacement, peramorphic), support 16%")
                  .find("stroke-dasharray"),
              std::string::npos);
    EXPECT_EQ(
        halfDrawn("B&lt;i&gt;&amp;amp;: offset +1 aligned stages (hypermorphosis, peramorphic), support 94%")
            .find("stroke-dasharray"),
        std::string::npos);
    EXPECT_NE(tree.find("support below 40%"), std::string::npos) << "the legend";
}

// The ontogenies mark a node on its first and last aligned stage, as the trajectory files tag them:
// node B covers stages 0 to 5 (positions 0 to 6).
TEST_F(ReportPage, MarksTheOntogeniesOnTheStagesOfTheTrajectoryFiles) {
    const std::string ontogenies = sectionOf(page(), "ontogenies");
    EXPECT_NE(ontogenies.find("<title>B&lt;i&gt;&amp;amp;: aligned stages 0 to 5, ages 2.500 to 21.250"),
              std::string::npos);
    EXPECT_NE(ontogenies.find("the data do not name it"), std::string::npos);
}

// The morphospace's labels never overlap, even when every trajectory ends in the same place: an
// ancestor's name that finds no room nearby gives way to a number, and the key under the plot
// names it. Every node and label can be hidden with the ancestors but the species'.
TEST_F(ReportPage, PlacesTheMorphospaceLabelsApartOrNumbersThem) {
    for (int node = 0; node < 7; ++node) {
        for (int k = 0; k < 6; ++k) {
            Configuration shape = reconstruction_.nodeStage(node, k);
            // Onsets spread out; every offset within a hair of the others.
            const double spread = k == 4 ? 0.001 * node : 0.3 * node * (4 - k);
            shape[1] = {1.0 + spread, 0.2 * k, 0.0};
            shape[2] = {0.5, 1.0 - spread, 0.0};
        }
    }
    const std::string html = page();
    const std::string figure = sectionOf(html, "morphospace");
    struct Box {
        double left, top, right, bottom;
        std::string text;
    };
    std::vector<Box> boxes;
    const std::regex label(
        R"re(<text (class="ancestor" )?x="([-0-9.]+)" y="([-0-9.]+)" font-size="11"[^>]*>([^<]*)</text>)re");
    std::set<std::string> numbers;
    for (auto it = std::sregex_iterator(figure.begin(), figure.end(), label); it != std::sregex_iterator();
         ++it) {
        // The width of the text as shown: each entity is one character.
        const std::string text = std::regex_replace(std::string((*it)[4]), std::regex("&[a-z]+;"), "&");
        const double x = std::stod((*it)[2]);
        const double y = std::stod((*it)[3]);
        boxes.push_back({x, y - 10.0, x + textWidth(text, 11.0), y + 2.0, text});
        if (text.find(" = ") == std::string::npos && std::isdigit(static_cast<unsigned char>(text[0]))) {
            numbers.insert(text);
        }
    }
    EXPECT_GE(boxes.size(), 7u);
    for (std::size_t a = 0; a < boxes.size(); ++a) {
        for (std::size_t b = a + 1; b < boxes.size(); ++b) {
            const bool apart = boxes[a].right <= boxes[b].left || boxes[b].right <= boxes[a].left ||
                               boxes[a].bottom <= boxes[b].top || boxes[b].bottom <= boxes[a].top;
            EXPECT_TRUE(apart) << boxes[a].text << " covers " << boxes[b].text;
        }
    }
    EXPECT_FALSE(numbers.empty()) << "the crowd leaves some ancestor without room for its name";
    for (const std::string& number : numbers) {
        EXPECT_NE(figure.find(">" + number + " = IntNod"), std::string::npos) << number;
    }
    EXPECT_NE(figure.find("<input type=\"checkbox\" id=\"show-ancestors\""), std::string::npos);
    EXPECT_EQ(countOf(figure, "<g class=\"ancestor\"><title>"), 3u) << "the three ancestors' lines";
}

// The trajectory drawing is shown scaled to the column: the page's copy gets a view box that ends
// where the drawing does (right and bottom), and the link saves the file exactly as the run writes it.
TEST_F(ReportPage, ShowsTheTrajectoryDrawingScaledAndSavesItAsWritten) {
    const std::string ontogenies = sectionOf(page(), "ontogenies");
    const auto dataOf = [&](const std::string& start) {
        const std::size_t from = ontogenies.find(start) + start.size();
        return fromBase64(ontogenies.substr(from, ontogenies.find('"', from) - from));
    };
    const std::string shown = dataOf("<img class=\"drawing\" alt=\"The trajectory drawing frogs_traj.svg\" "
                                     "src=\"data:image/svg+xml;base64,");
    std::ostringstream file;
    writeTrajectoryDrawing(file, reconstruction_, data_, tree_);
    // The stages end before x 2000, the marks reach 20 beyond; the grid ends at y 45 x 7 + 70.
    const double right = drawnReach(file.str(), 'x');
    EXPECT_GT(right, 1900.0);
    EXPECT_LE(right, 2020.0);
    EXPECT_EQ(drawnReach(file.str(), 'y'), 385.0);
    const std::string box = svgNumber(right + 40.0) + " 425.0";
    EXPECT_EQ(shown.rfind("<svg viewBox=\"0 0 " + box + "\" width=", 0), 0u) << shown.substr(0, 120);
    EXPECT_EQ(dataOf("download=\"frogs_traj.svg\" href=\"data:image/svg+xml;base64,"), file.str());
}

// Every node's change from onset to offset as one line per landmark from its onset position, and
// with --links the wireframe in the key and in both panels of every node, in 2D and 3D alike.
TEST_F(ReportPage, DrawsTheChangesOfShapeAndTheLinksInTwoAndThreeDimensions) {
    const std::vector<LandmarkLink> triangle = {{0, 1}, {1, 2}, {2, 0}};
    for (const int dimensions : {2, 3}) {
        SCOPED_TRACE(dimensions);
        data_.dimensionCount = dimensions;
        for (int i = 0; i < reconstruction_.nodeStages.size(); ++i) {
            Configuration shape = reconstruction_.nodeStages[i];
            shape[2].z = dimensions == 3 ? 0.3 * shape[1].x : 0.0;
        }
        const std::string html = page({}, triangle);
        EXPECT_TRUE(isWellFormedXml(html));
        const std::string shapes = sectionOf(html, "shapes");
        EXPECT_EQ(countOf(shapes, "stroke=\"#c0392b\""), 7u * 3u) << "a lollipop per node and landmark";
        EXPECT_EQ(countOf(shapes, "stroke-width=\"1.2\""), 3u * (1u + 7u * 2u)) << "links in every panel";
        EXPECT_EQ(countOf(shapes, "<title>landmark 3</title>"), 1u + 7u * 2u);
        EXPECT_TRUE(shapes.find("at its true length") != std::string::npos ||
                    shapes.find("times (the same factor in every panel)") != std::string::npos);
        EXPECT_EQ(shapes.find("nan"), std::string::npos);
        const std::string plain = sectionOf(page(), "shapes");
        EXPECT_EQ(countOf(plain, "stroke-width=\"1.2\""), 0u);
        EXPECT_NE(plain.find("--links FILE"), std::string::npos);
    }
    // In 3D every panel carries its points for the script that turns it (three numbers a landmark),
    // the reset button waits hidden for the script, and the landmarks nearer the reader are larger.
    data_.dimensionCount = 3;
    const std::string turnable = sectionOf(page({}, triangle), "shapes");
    EXPECT_EQ(countOf(turnable, "<g class=\"turn\""), 1u + 7u * 2u);
    const std::size_t points = turnable.find("data-points=\"") + 13;
    const std::string values = turnable.substr(points, turnable.find('"', points) - points);
    EXPECT_EQ(countOf(values, " "), 3u * 3u - 1u) << values;
    EXPECT_EQ(countOf(turnable, "data-ends=\""), 7u) << "the onset panels carry their vectors' ends";
    EXPECT_NE(turnable.find("<p class=\"turn-help\" hidden=\"hidden\"><button"), std::string::npos);
    std::set<double> radii;
    for (std::size_t at = turnable.find("<circle"); at != std::string::npos;
         at = turnable.find("<circle", at + 1)) {
        radii.insert(attribute(turnable, "r", at));
    }
    EXPECT_GT(radii.size(), 1u) << "depth shown by size";
    // In 2D the second landmark of B moves right along its ontogeny: its lollipop points right.
    data_.dimensionCount = 2;
    const std::string shapes = sectionOf(page(), "shapes");
    const std::size_t card = shapes.find("B&lt;i&gt;&amp;amp;</i></h3>");
    const std::size_t second = shapes.find("stroke=\"#c0392b\"", shapes.find("stroke=\"#c0392b\"", card) + 1);
    const std::size_t line = shapes.rfind("<line", second);
    EXPECT_GT(attribute(shapes, "x2", line), attribute(shapes, "x1", line));
}

// Every result file is linked by its name beside the page, escaped for a link; the exports of -g,
// which lie in the run's folder, are linked only when the page lies there too.
TEST_F(ReportPage, LinksEveryResultFile) {
    settings_.gappedExport = true;
    for (const std::string& prefix : {std::string("frogs"), std::string("out/my frogs#1")}) {
        SCOPED_TRACE(prefix);
        settings_.outputPrefix = prefix;
        const std::string files = sectionOf(page(), "files");
        const bool beside = prefix == "frogs";
        const std::string target = beside ? "frogs" : "my%20frogs%231";
        for (const char* suffix : {"_trajectories.tps", "_info.txt", "_branches.csv", "_traj.svg",
                                   "_offset_tree.svg", "_aln.tnt"}) {
            EXPECT_NE(files.find("<a href=\"" + target + suffix + "\">"), std::string::npos) << suffix;
        }
        EXPECT_EQ(files.find("_onset_tree.svg"), std::string::npos) << "without -m";
        EXPECT_EQ(files.find("<a href=\"consense.tps\">") != std::string::npos, beside);
        EXPECT_NE(files.find("consense.tps"), std::string::npos);
    }
}

} // namespace
