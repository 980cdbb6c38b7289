#include "report/report_page.h"

#include "core/text_format.h"
#include "report/html_text.h"
#include "report/report_nodes.h"
#include "report/report_sections.h"
#include "report/report_svg.h"

#include <string>
#include <utility>
#include <vector>

namespace vorlan {

namespace {

// Screen and print: figures scroll sideways on a narrow screen and shrink to the page on paper.
const char* const kStyle = R"(
body { font-family: "DejaVu Sans", "Helvetica Neue", Arial, sans-serif; color: #222; margin: 0 auto;
       max-width: 1180px; padding: 0 24px 48px; line-height: 1.45; }
h1 { font-size: 1.6em; margin: 28px 0 4px; }
h2 { font-size: 1.25em; border-bottom: 2px solid #ddd; padding-bottom: 4px; margin-top: 36px; }
.lead { color: #555; margin-top: 0; }
nav { margin: 8px 0; }
nav a { margin-right: 18px; white-space: nowrap; }
table { border-collapse: collapse; margin: 8px 0; }
th, td { text-align: left; padding: 3px 10px; border-bottom: 1px solid #e4e4e4; vertical-align: top; }
th { background: #f3f3f3; }
td.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
table.facts th { background: none; font-weight: normal; color: #555; white-space: nowrap; }
td.kind { min-width: 12em; }
.scroll { overflow-x: auto; }
figure { margin: 12px 0 20px; }
figcaption, .note { color: #555; font-size: 0.92em; }
.legend { display: flex; flex-wrap: wrap; gap: 4px 18px; font-size: 0.9em; margin: 6px 0; }
.legend span { white-space: nowrap; }
.cards { display: flex; flex-wrap: wrap; gap: 12px; }
.card { border: 1px solid #ddd; border-radius: 4px; padding: 4px 8px; break-inside: avoid; }
.card h3 { font-size: 0.95em; margin: 2px 0; }
i.species { font-style: italic; }
svg text { font-family: "DejaVu Sans", "Helvetica Neue", Arial, sans-serif; }
@media print {
  body { max-width: none; padding: 0; }
  .scroll { overflow: visible; }
  svg { max-width: 100%; height: auto; }
  section, figure { break-inside: avoid-page; }
  nav { display: none; }
}
)";

// A specimen count, a path: shown as they are, escaped.
void factRow(std::ostream& page, const char* name, const std::string& value) {
    page << "<tr><th scope=\"row\">" << name << "</th><td>" << value << "</td></tr>\n";
}

std::string optionsText(const RunSettings& settings) {
    std::vector<std::string> options;
    if (settings.penaltyFactor == kOriginalFrame) {
        options.push_back("original frame of comparison, no change in timing (-o)");
    } else {
        options.push_back(formatText("penalty factor %i (-p)", settings.penaltyFactor));
    }
    if (settings.endpointsOnly) {
        options.push_back("ontogenies compared by their first and last stages only (-z)");
    }
    if (!settings.keepSpecimens) {
        options.push_back("specimens replaced by interpolated pseudo-specimens (-b)");
    }
    if (!settings.offsetTreeOnly) {
        options.push_back("onset tree drawn too (-m)");
    }
    if (!settings.blackIntermediate) {
        options.push_back("red-yellow-green tree colours (-c)");
    }
    if (settings.decay) {
        options.push_back("decay values (-y)");
    }
    if (settings.resampling) {
        options.push_back(formatText("resampling, %i replicates (-r)", settings.replicates));
    }
    if (settings.disparityOutput) {
        options.push_back(settings.disparityMode == DisparityMode::Pair
                              ? "disparity by pairwise distances (-d pair)"
                              : "disparity by variance (-d var)");
    }
    if (settings.gappedExport) {
        options.push_back(formatText("gapped data sets, factor %i (-g)", settings.gappingFactor));
    }
    if (settings.dataFormat == DataFormat::Text && settings.ageLastColumn) {
        options.push_back("age in the last column of the text table");
    }
    std::string text;
    for (const std::string& option : options) {
        text += (text.empty() ? "" : "; ") + option;
    }
    return text;
}

void writeRunSection(std::ostream& page, const ReportInput& input) {
    const Dataset& data = input.data;
    page << "<section id=\"run\">\n<h2>1. The run</h2>\n<table class=\"facts\">\n";
    factRow(page, "Data file", escapeHtml(input.settings.inputPath));
    factRow(page, "Tree file", escapeHtml(input.settings.treePath));
    factRow(page, "Output prefix", escapeHtml(input.settings.outputPrefix));
    factRow(page, "Options", optionsText(input.settings));
    factRow(page, "Species", formatText("%i", data.speciesCount()));
    factRow(page, "Specimens", formatText("%i", data.specimensRead));
    factRow(page, "Landmarks", formatText("%i", data.landmarkCount));
    factRow(page, "Dimensions", formatText("%i", data.dimensionCount));
    factRow(page, "Stages per species", formatText("%i", input.stageCount));
    factRow(page, "Aligned stages", formatText("%i", input.reconstruction.alignedStageCount));
    factRow(page, "Step penalty",
            input.settings.penaltyFactor == kOriginalFrame
                ? std::string("none (original frame of comparison)")
                : formatText("%f", input.stepPenalty) +
                      " <span class=\"note\">(the cost of one stage of change in timing)</span>");
    page << "</table>\n</section>\n";
}

std::string supportCell(const ReportInput& input, int node, bool computed,
                        const std::vector<std::array<double, 2>>& table, const char* format) {
    if (!computed) {
        return "<span class=\"note\">not computed</span>";
    }
    return sideValues(input, node, table, format);
}

// Every branch, top to bottom as in the tree: its ends, the kind of change and its size.
void writeBranchTableSection(std::ostream& page, const ReportInput& input) {
    const BranchSupport& support = input.support;
    page << "<section id=\"branches\">\n<h2>6. Branches</h2>\n"
            "<div class=\"scroll\"><table>\n<thead><tr><th>Parent</th><th>Child</th><th>Kind of change</th>"
            "<th>Onset change</th><th>Offset change</th><th>Label (onset|offset)</th>"
            "<th>Decay (onset|offset)</th><th>Support (onset|offset)</th></tr></thead>\n<tbody>\n";
    for (const int node : nodesTopToBottom(input.tree)) {
        if (node == input.tree.root()) {
            continue;
        }
        const std::size_t n = static_cast<std::size_t>(node);
        const std::array<double, 2> change = alignedChange(input, node);
        const auto nameCell = [&](int of) {
            const std::string name = escapeHtml(nodeName(input, of));
            return input.tree.isTerminal(of) ? "<i class=\"species\">" + name + "</i>" : name;
        };
        const std::string label = n < input.nodeLabels.size() ? input.nodeLabels[n] : "";
        page << "<tr><td>" << nameCell(input.tree.parent[n]) << "</td><td>" << nameCell(node)
             << "</td><td class=\"kind\">" << changeKind(input.branchChange[n])
             << "</td><td class=\"number\">" << signedStages(change[0]) << "</td><td class=\"number\">"
             << signedStages(change[1]) << "</td><td class=\"number\">"
             << (label.empty() ? "\u2013" : escapeHtml(label)) << "</td><td class=\"number\">"
             << supportCell(input, node, support.decay, support.decayValue, "%.1f")
             << "</td><td class=\"number\">"
             << supportCell(input, node, support.resampling, support.supportPercent, "%.0f%%")
             << "</td></tr>\n";
    }
    page << "</tbody>\n</table></div>\n"
            "<p class=\"note\">Changes in aligned stages: how far the child's ontogeny starts or ends from "
            "its "
            "parent's on the common axis (negative: earlier). The label gives the same changes as shares of "
            "the "
            "parent's ontogeny, as on the tree drawings. Decay values and resampling support are given for "
            "the "
            "sides of a branch that changed.</p>\n</section>\n";
}

void writeContents(std::ostream& page, const ReportInput& input) {
    std::vector<std::pair<const char*, const char*>> entries = {
        {"run", "The run"},           {"tree", "Tree"},
        {"ontogenies", "Ontogenies"}, {"morphospace", "Morphospace"},
        {"shapes", "Shapes"},         {"branches", "Branches"}};
    if (disparityShown(input)) {
        entries.push_back({"disparity", "Disparity"});
    }
    page << "<nav>";
    int number = 1;
    for (const auto& [id, title] : entries) {
        page << "<a href=\"#" << id << "\">" << number++ << ". " << title << "</a> ";
    }
    page << "</nav>\n";
}

} // namespace

void writeReportPage(std::ostream& page, const ReportInput& input) {
    page << "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
            "<meta charset=\"utf-8\"/>\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
            "<title>VORLAN results: "
         << escapeHtml(input.settings.outputPrefix) << "</title>\n<style>" << kStyle
         << "</style>\n</head>\n<body>\n";
    page << "<h1>Ancestral ontogenetic trajectories</h1>\n<p class=\"lead\">VORLAN results for <b>"
         << escapeHtml(input.settings.inputPath) << "</b> on the tree <b>"
         << escapeHtml(input.settings.treePath) << "</b></p>\n";
    writeContents(page, input);
    writeRunSection(page, input);
    writeTreeSection(page, input);
    writeOntogenySection(page, input);
    writeMorphospaceSection(page, input);
    writeShapeSection(page, input);
    writeBranchTableSection(page, input);
    if (disparityShown(input)) {
        writeDisparitySection(page, input);
    }
    page << "</body>\n</html>\n";
}

} // namespace vorlan
