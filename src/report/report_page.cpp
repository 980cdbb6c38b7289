/*
 * Writes the HTML results page of a finished run to a stream, with its styles inline.
 * writeReportPage gets one list from pageSections, in which each section has an id, a title and a
 * writer function, and walks it twice: once for the contents links and once for the bodies. The
 * writers for the run, the branch table and the data are defined here and read what they show from
 * the ReportInput. Their helpers return finished markup, so file paths, names and notes are
 * escaped as they enter it and nothing escapes them later. Sections for optional results are
 * listed only when the input holds those results.
 */
#include "report/report_page.h"

#include "core/text_format.h"
#include "report/branch_terms.h"
#include "report/html_text.h"
#include "report/page_style.h"
#include "report/report_nodes.h"
#include "report/report_sections.h"
#include "report/report_svg.h"
#include "shapes/superimposition.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlan {

namespace {

// The page on screen: figures scroll sideways on a narrow screen. The layout of the figures and
// tables, and of the page on paper, follows (kFigureAndPrintStyle).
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
td.empty { color: #b00; }
.peramorphic { color: #5b2c83; }
.paedomorphic { color: #b35806; }
.flag { color: #b00; font-weight: bold; margin-left: 2px; }
p.flagged { color: #7a0000; }
.warnings-box { border: 2px solid #b00; background: #fff4f0; padding: 4px 12px; margin: 12px 0; }
.scroll { overflow-x: auto; }
figure { margin: 12px 0 20px; }
figcaption, .note { color: #555; font-size: 0.92em; }
.legend { display: flex; flex-wrap: wrap; gap: 4px 18px; font-size: 0.9em; margin: 6px 0; }
.legend span { white-space: nowrap; }
.cards { display: flex; flex-wrap: wrap; gap: 12px; align-items: flex-start; }
.card { border: 1px solid #ddd; border-radius: 4px; padding: 4px 8px; break-inside: avoid; }
.card h3 { font-size: 0.95em; margin: 2px 0; }
i.species { font-style: italic; }
svg text { font-family: "DejaVu Sans", "Helvetica Neue", Arial, sans-serif; }
)";

// A specimen count, a path: shown as they are, escaped.
void factRow(std::ostream& page, const char* name, const std::string& value) {
    // The value goes out exactly as passed. Callers therefore escape paths before the call, and
    // the step penalty row can pass a span of its own.
    page << "<tr><th scope=\"row\">" << name << "</th><td>" << value << "</td></tr>\n";
}

// The switch has no default, so a compiler that checks enum switches can point here when a new
// estimation is added. The words are appended straight after a phrase ending in a comma and a
// space.
const char* estimationName(MissingEstimation estimation) {
    switch (estimation) {
    case MissingEstimation::ThinPlateSpline:
        return "estimated by a thin-plate spline (--estimate tps)";
    case MissingEstimation::Regression:
        return "estimated by regression on the present landmarks (--estimate regression)";
    case MissingEstimation::Drop:
        return "dropped from every specimen (--estimate drop)";
    }
    return "";
}

// What was done to the specimens' coordinates before the superimposition: each option in the
// order the run applies them.
template <typename Add>
void addPreparationOptions(const RunSettings& settings, const Add& add) {
    // Each test stands alone and adds at most one phrase, so an option left at its default takes
    // no space in the list. The order of the tests is the order in which the reader sees the
    // options.
    if (settings.dataFormat == DataFormat::SpecimenTable) {
        add("one landmark file per specimen (--specimens)");
    }
    if (settings.applyTpsScale) {
        add("coordinates times each record's SCALE= (--scale)");
    }
    // The two marks exclude each other, and with any other value neither phrase appears. The
    // estimation is named only here, because it has no meaning when no landmark is marked as
    // missing.
    if (settings.missingMark == MissingMark::Negative) {
        add(std::string("landmarks with a negative coordinate missing (--missing negative), ") +
            estimationName(settings.estimation));
    } else if (settings.missingMark == MissingMark::Code) {
        add(formatText("landmarks coded %g, NA or ? missing (--missing), ", settings.missingCode) +
            estimationName(settings.estimation));
    }
    if (settings.curvePoints > 0) {
        add(formatText("every curve resampled to %i semilandmarks (--curves)", settings.curvePoints));
    }
    if (!settings.curveTablePath.empty()) {
        add("curves of the files as semilandmarks (--curve-table)");
    }
    // Sliding is named only when two things hold: the specimens are superimposed, and
    // semilandmarks exist, either from resampled curves or from a curve table. A slide setting
    // without both would describe a step that has nothing to work on.
    if (settings.alignment != Alignment::None &&
        (settings.curvePoints > 0 || !settings.curveTablePath.empty())) {
        add(settings.slide == SlideCriterion::ProcrustesDistance
                ? "semilandmarks slid to the least Procrustes distance (--slide procrustes)"
                : "semilandmarks slid to the least bending energy");
    }
}

// --prune is not named: a pruned run's page is byte for byte the page of a run on the tree pruned
// by hand.
template <typename Add>
void addTreeOptions(const RunSettings& settings, const Add& add) {
    // Taking every tree overrides the limit, so the limit is looked at only in the second branch.
    // A limit of 1 is not named: 1 prints nothing, 10 prints "the first 10 trees of the file
    // (--trees)".
    if (settings.allTrees) {
        add("every tree of the file (--trees all)");
    } else if (settings.treeLimit > 1) {
        add(formatText("the first %i trees of the file (--trees)", settings.treeLimit));
    }
    // Tested apart from the limit, since skipped trees can go with a limit, with every tree or
    // with neither.
    if (settings.burnin > 0) {
        add(formatText("%i trees skipped first (--burnin)", settings.burnin));
    }
}

// Builds the options as one line of markup, which factRow writes without escaping. The phrases are
// fixed text and numbers, apart from the links path, so that path is escaped here. The two helper
// templates receive the same `add`, and their phrases join the same list.
std::string optionsText(const RunSettings& settings) {
    // Appended one by one into the text: a vector of them gave GCC 12 a false array bound.
    std::string text;
    // The separator goes before an option and only when text is already there, so the line neither
    // starts nor ends with one. Factor 2 with decay gives "penalty factor 2 (-p); decay values
    // (-y)". The lambda holds a reference to `text` and must not outlive this function.
    const auto add = [&text](std::string_view option) {
        text += text.empty() ? "" : "; ";
        text += option;
    };
    // One of these two phrases is added in every run, so the list is never empty. The original
    // frame is a special value of the penalty factor and must be caught before it is printed as a
    // number.
    if (settings.penaltyFactor == kOriginalFrame) {
        add("original frame of comparison, no change in timing (-o)");
    } else {
        add(formatText("penalty factor %i (-p)", settings.penaltyFactor));
    }
    if (settings.endpointsOnly) {
        add("ontogenies compared by their first and last stages only (-z)");
    }
    // This setting and the next two are stored the opposite way round from their options: the
    // option is named when the flag is false.
    if (!settings.keepSpecimens) {
        add("specimens replaced by interpolated pseudo-specimens (-b)");
    }
    if (!settings.offsetTreeOnly) {
        add("onset tree drawn too (-m)");
    }
    if (!settings.blackIntermediate) {
        add("red-yellow-green tree colours (-c)");
    }
    if (settings.decay) {
        add("decay values (-y)");
    }
    if (settings.resampling) {
        add(formatText("resampling, %i replicates (-r)", settings.replicates));
    }
    if (settings.disparityOutput) {
        add(settings.disparityMode == DisparityMode::Pair ? "disparity by pairwise distances (-d pair)"
                                                          : "disparity by variance (-d var)");
    }
    if (settings.gappedExport) {
        add(formatText("gapped data sets, factor %i (-g)", settings.gappingFactor));
    }
    if (settings.penaltyGrid) {
        add("changes at every penalty factor from 0 to 5 (--penalties)");
    }
    // Only the first piece goes through `add`. The path and the closing words are appended
    // directly, because a second `add` would put "; " in the middle of the phrase.
    if (!settings.linksPath.empty()) {
        add("wireframe of ");
        text += escapeHtml(settings.linksPath);
        text += " (--links)";
    }
    addPreparationOptions(settings, add);
    if (settings.alignment != Alignment::None) {
        add(formatText("specimens superimposed first: %s", alignmentDescription(settings.alignment)));
    }
    addTreeOptions(settings, add);
    if (settings.dataFormat == DataFormat::Text && settings.ageLastColumn) {
        add("age in the last column of the text table");
    }
    return text;
}

// Writes the facts table and the advice on the penalty factor. The section's id must stay the one
// pageSections lists, since the contents link points to it; the number comes from the section's
// place in that list.
void writeRunSection(std::ostream& page, const ReportInput& input, int number) {
    const Dataset& data = input.data;
    page << "<section id=\"run\">\n<h2>" << number << ". The run</h2>\n<table class=\"facts\">\n";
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
    // In the original frame no timing change is allowed, so a penalty would mean nothing and words
    // replace the number. Otherwise the explanation is joined on as markup, outside the format
    // string.
    factRow(page, "Step penalty",
            input.settings.penaltyFactor == kOriginalFrame
                ? std::string("none (original frame of comparison)")
                : formatText("%f", input.stepPenalty) +
                      " <span class=\"note\">(the cost of one stage of change in timing)</span>");
    page << "</table>\n";
    // Left out for the original frame, where no factor was applied. The link to #penalties is
    // written under the same test, a grid with columns, by which pageSections adds that section,
    // so it does not point at a missing place.
    if (input.settings.penaltyFactor != kOriginalFrame) {
        // The advice points at the grid of factors when the run has one, and at --penalties when not.
        page << "<p class=\"note\">The penalty factor (-p, 0 to 5) sets what a change in timing costs "
                "beside the differences in shape: with 0 the shapes alone decide, and each higher factor "
                "makes every stage of change dearer, so that only the changes that bring the ontogenies "
                "much closer remain. The changes found depend on it: "
             << (input.penaltyGrid.columns.empty()
                     ? "run with --penalties to find them at every factor from 0 to 5 at once (a grid "
                       "on this page and a CSV table)"
                     : "<a href=\"#penalties\">Penalty factors</a> below shows them at every factor from "
                       "0 to 5")
             << ", and trust most the changes that hold across the factors. On simulated data with known "
                "changes, factors 2 and 3 found the planted changes with the fewest spurious ones, and "
                "factor 0 put a spurious change on about one branch in two (see \"Which penalty factor\" "
                "in the README).</p>\n";
    }
    page << "</section>\n";
}

// Keeps two kinds of absence apart: "not computed" means the run did not ask for these values,
// while a dash from sideValues means that side of the branch did not change. The table is not read
// when `computed` is false.
std::string supportCell(const ReportInput& input, int node, bool computed,
                        const std::vector<std::array<double, 2>>& table, const char* format) {
    if (!computed) {
        return "<span class=\"note\">not computed</span>";
    }
    return sideValues(input, node, table, format);
}

// The species at or below a node.
std::vector<int> cladeSpecies(const Tree& tree, int node) {
    // Walks the subtree with its own stack instead of recursion. For node 5 with species 0 and 1
    // as children, the stack goes from {5} to {0, 1}; species 1 is popped first, then 0. A species
    // passed as `node` comes back as the only element.
    std::vector<int> species;
    std::vector<int> stack{node};
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        if (tree.isTerminal(at)) {
            species.push_back(at);
            continue;
        }
        for (const int child : tree.children(at)) {
            stack.push_back(child);
        }
    }
    // The last child pushed is popped first, so the walk does not yield species in numeric order.
    // Sorting makes the result independent of the order of the children.
    std::sort(species.begin(), species.end());
    return species;
}

// The heterochrony term of each side that changed, marked peramorphic or paedomorphic.
std::string termsCell(const std::array<int, 2>& change) {
    std::string cell;
    for (const int side : {kOnsetSide, kOffsetSide}) {
        const int value = change[static_cast<std::size_t>(side)];
        // An unchanged side has no term. A change of {0, 2} gives one term for the offset and no
        // comma, {-1, 2} gives two terms joined by a comma, and {0, 0} leaves the cell empty,
        // which prints as a dash.
        if (value == 0) {
            continue;
        }
        cell += std::string(cell.empty() ? "" : ", ") + "<span class=\"" +
                (isPeramorphic(side, value) ? "peramorphic" : "paedomorphic") + "\">" +
                std::string(heterochronyTerm(side, value)) + "</span>";
    }
    return cell.empty() ? "\u2013" : cell;
}

// The ages over which the child's species were sampled: a species' own range and specimens; for an
// internal node, the spread of its species' youngest and oldest ages. A change at the onset can
// reflect no more than the youngest specimen collected.
std::string agesCell(const ReportInput& input, int node) {
    // Pointers into input.sampling, so no record is copied; they are used only within this call.
    // The sampling is indexed by species number, and species beyond its end are left out instead
    // of read.
    std::vector<const SpeciesSampling*> species;
    for (const int leaf : cladeSpecies(input.tree, node)) {
        if (static_cast<std::size_t>(leaf) < input.sampling.size()) {
            species.push_back(&input.sampling[static_cast<std::size_t>(leaf)]);
        }
    }
    // Happens when the sampling is not known, as with the default empty list. Returning here also
    // guarantees that the front() calls below have an element.
    if (species.empty()) {
        return "\u2013";
    }
    if (input.tree.isTerminal(node)) {
        const SpeciesSampling& one = *species.front();
        return formatText("%g\u2013%g <span class=\"note\">(%i specimens)</span>", one.youngest, one.oldest,
                          one.specimenCount);
    }
    // Both spreads start from the first species and widen with each one. Species sampled from 2 to
    // 10 and from 3 to 12 give "youngest 2–3, oldest 10–12" and a count of 2.
    double youngestLow = species.front()->youngest;
    double youngestHigh = youngestLow;
    double oldestLow = species.front()->oldest;
    double oldestHigh = oldestLow;
    for (const SpeciesSampling* one : species) {
        youngestLow = std::min(youngestLow, one->youngest);
        youngestHigh = std::max(youngestHigh, one->youngest);
        oldestLow = std::min(oldestLow, one->oldest);
        oldestHigh = std::max(oldestHigh, one->oldest);
    }
    // When both ends are equal a single number is printed, so species that share a youngest age do
    // not show a range such as "2–2".
    const auto span = [](double low, double high) {
        return low == high ? formatText("%g", low) : formatText("%g\u2013%g", low, high);
    };
    return "youngest " + span(youngestLow, youngestHigh) + ", oldest " + span(oldestLow, oldestHigh) +
           formatText(" <span class=\"note\">(%zu species)</span>", species.size());
}

// Finished markup, written without escaping. The class names must match those that termsCell puts
// on its terms and that kStyle colours, or the legend and the table would no longer show the same
// colours.
const char* const kTermsLegend =
    "<p class=\"legend\"><span><b>Heterochrony</b> (Alberch, Gould, Oster &amp; Wake 1979):</span>"
    "<span class=\"peramorphic\">predisplacement</span><span>onset earlier</span>"
    "<span class=\"peramorphic\">hypermorphosis</span><span>offset later</span>"
    "<span class=\"paedomorphic\">postdisplacement</span><span>onset later</span>"
    "<span class=\"paedomorphic\">progenesis</span><span>offset earlier</span></p>\n"
    "<p class=\"note\">Predisplacement and hypermorphosis are <span "
    "class=\"peramorphic\">peramorphic</span>: "
    "the descendant's ontogeny goes beyond its ancestor's. Postdisplacement and progenesis are "
    "<span class=\"paedomorphic\">paedomorphic</span>: it stops short of it. Changes of rate "
    "(acceleration, neoteny) are not coded: only the onset and the offset move.</p>\n";

// A mark beside a name, built by appending: GCC 12 sees a false array bound in the concatenation of
// three strings when the page's files are compiled together.
std::string flagSpan(std::string_view mark) {
    // The mark is not escaped, so it must be fixed text and not something read from a file.
    std::string span = "<span class=\"flag\">";
    span.append(mark);
    span.append("</span>");
    return span;
}

// Every branch, top to bottom as in the tree: its ends, the kind of change and its size, the terms,
// the support (marked when it rests on a species that resampling never varies) and the ages sampled.
void writeBranchTableSection(std::ostream& page, const ReportInput& input, int number) {
    // Both lists below are indexed by node number, like the change and label tables, and are
    // computed once before the loop instead of for each row.
    const BranchSupport& support = input.support;
    const std::vector<bool> unresampled = neverResampledClades(input);
    const std::vector<bool> narrow = narrowlySampledBranches(input);
    page << "<section id=\"branches\">\n<h2>" << number
         << ". Branches</h2>\n"
            "<div class=\"scroll\"><table>\n<thead><tr><th>Parent</th><th>Child</th><th>Kind of change</th>"
            "<th>Onset change</th><th>Offset change</th><th>Label (onset|offset)</th>"
            "<th>Decay (onset|offset)</th><th>Support (onset|offset)</th><th>Heterochrony</th>"
            "<th>Ages sampled</th>"
         << treeShareHeader(input) << "</tr></thead>\n<tbody>\n";
    bool anyMarked = false;
    for (const int node : nodesTopToBottom(input.tree)) {
        // The root has no branch above it, so it gets no row, and its parent entry is never used
        // as an index.
        if (node == input.tree.root()) {
            continue;
        }
        const std::size_t n = static_cast<std::size_t>(node);
        // The two number columns show this change, measured in aligned stages as doubles. The kind
        // of change and the heterochrony terms come from input.branchChange, a separate table of
        // whole numbers.
        const std::array<double, 2> change = alignedChange(input, node);
        // nodeName returns plain text, so it is escaped before the italic tag is put round it;
        // escaping afterwards would show the tag itself. Only species get italics.
        const auto nameCell = [&](int of) {
            const std::string name = escapeHtml(nodeName(input, of));
            return input.tree.isTerminal(of) ? "<i class=\"species\">" + name + "</i>" : name;
        };
        // A node beyond the end of the labels gets an empty one, which is shown as a dash below.
        const std::string label = n < input.nodeLabels.size() ? input.nodeLabels[n] : "";
        // Without resampling the support cell says "not computed", and a mark beside that would
        // qualify a value that is not there. `anyMarked` remembers whether a row carried the mark,
        // so that the note explaining it follows the table only when needed.
        const bool marked = support.resampling && unresampled[n];
        anyMarked = anyMarked || marked;
        // The cells must keep the order of the header above, and treeShareCell must add a cell
        // exactly when treeShareHeader adds a heading, or the columns shift. The doubled percent
        // sign in the support format prints one, as in "87%".
        page << "<tr><td>" << nameCell(input.tree.parent[n]) << "</td><td>" << nameCell(node)
             << (narrow[n] ? flagSpan(kNarrowSamplingMark) : "") << "</td><td class=\"kind\">"
             << changeKind(input.branchChange[n]) << "</td><td class=\"number\">" << signedStages(change[0])
             << "</td><td class=\"number\">" << signedStages(change[1]) << "</td><td class=\"number\">"
             << (label.empty() ? "\u2013" : escapeHtml(label)) << "</td><td class=\"number\">"
             << supportCell(input, node, support.decay, support.decayValue, "%.1f")
             << "</td><td class=\"number\">"
             << supportCell(input, node, support.resampling, support.supportPercent, "%.0f%%")
             << (marked ? flagSpan(kNeverResampledMark) : "") << "</td><td>"
             << termsCell(input.branchChange[n]) << "</td><td class=\"ages\">" << agesCell(input, node)
             << "</td>" << treeShareCell(input, node) << "</tr>\n";
    }
    page << "</tbody>\n</table></div>\n" << kTermsLegend;
    if (anyMarked) {
        page << "<p class=\"note flagged\">" << escapeHtml(neverResampledNote(input)) << "</p>\n";
    }
    const std::string narrowNote = narrowSamplingNote(input);
    if (!narrowNote.empty()) {
        page << "<p class=\"note flagged\">" << escapeHtml(narrowNote) << "</p>\n";
    }
    page << "<p class=\"note\">Changes in aligned stages: how far the child's ontogeny starts or ends from "
            "its parent's on the common axis (negative: earlier). The label gives the same changes as "
            "shares of the parent's ontogeny, as on the tree drawings. Decay values and resampling support "
            "are given for the sides of a branch that changed. The ages sampled are those of the data "
            "file. The same table, for R or Python: <code>"
         << escapeHtml(input.settings.outputPrefix + "_branches.csv") << "</code>.</p>\n</section>\n";
}

// How each species was sampled, and what --check warns about it.
void writeDataSection(std::ostream& page, const ReportInput& input, int number) {
    page << "<section id=\"data\">\n<h2>" << number << ". Data</h2>\n";
    // Closes the section before returning, so the page stays well formed. It must come before the
    // stage count, which reads the first species.
    if (input.sampling.empty()) {
        page << "<p class=\"note\">Not known for this run.</p>\n</section>\n";
        return;
    }
    // The number of stage columns is taken from the first species, while each row writes its own
    // counts. The table lines up because every species is counted over the same number of stages.
    const int stageCount = static_cast<int>(input.sampling.front().realPerStage.size());
    page << "<div class=\"scroll\"><table>\n<thead><tr><th>Species</th><th>Specimens</th><th>Youngest</th>"
            "<th>Oldest</th>";
    // Stages are numbered from 0, so five stages have the headings 0 to 4. The interpolated stages
    // in the last column use the same numbers.
    for (int k = 0; k < stageCount; ++k) {
        page << "<th class=\"number\">" << k << "</th>";
    }
    page << "<th>Stages filled by interpolation only</th></tr></thead>\n<tbody>\n";
    for (const SpeciesSampling& species : input.sampling) {
        std::string interpolated;
        for (const int k : species.interpolatedOnlyStages()) {
            interpolated += formatText("%s%i", interpolated.empty() ? "" : " ", k);
        }
        page << "<tr><td><i class=\"species\">" << escapeHtml(species.name) << "</i>"
             << (species.neverResampled ? flagSpan(kNeverResampledMark) : "")
             << (species.narrowSampling ? flagSpan(kNarrowSamplingMark) : "") << "</td><td class=\"number\">"
             << species.specimenCount << "</td><td class=\"number\">" << formatText("%g", species.youngest)
             << "</td><td class=\"number\">" << formatText("%g", species.oldest) << "</td>";
        // A stage without a real specimen gets the class "empty", which kStyle colours red, so
        // gaps in the sampling stand out from the other counts.
        for (const int count : species.realPerStage) {
            page << "<td class=\"number" << (count == 0 ? " empty" : "") << "\">" << count << "</td>";
        }
        page << "<td>" << (interpolated.empty() ? "\u2013" : interpolated) << "</td></tr>\n";
    }
    page << "</tbody>\n</table></div>\n<p class=\"note\">Real specimens in each of the " << stageCount
         << " stages of every species' own age range, ages as in the data file. "
            "Stages without a real specimen are filled by interpolation between the neighbouring ones.";
    // Explains the mark that the rows above put beside such species; with none of them the
    // sentence is left out.
    if (!neverResampledSpecies(input).empty()) {
        page << " " << kNeverResampledMark
             << " Known from a youngest and an oldest specimen only: resampling never varies it.";
    }
    const std::string narrowNote = narrowSamplingNote(input);
    if (!narrowNote.empty()) {
        page << " " << escapeHtml(narrowNote);
    }
    page << "</p>\n<h3>Warnings</h3>\n";
    // The warnings themselves are not repeated here. The second sentence relies on
    // writeWarningsBox, which tests the same list and writes its box whenever that list is not
    // empty.
    if (input.warnings.empty()) {
        page << "<p>None: every species has at least " << kFewestSoundSpecimens
             << " specimens, a real specimen in every stage and an age range like the others'.</p>\n";
    } else {
        page << "<p>What these data cannot support is listed in the box at the top of the page.</p>\n";
    }
    writeMissingLandmarkNotes(page, input);
    page << "</section>\n";
}

// Numbers the links from 1 in list order, as writeReportPage numbers the sections. A change to one
// count must be made to the other too, or the links and headings disagree.
void writeContents(std::ostream& page, const std::vector<PageSection>& sections) {
    page << "<nav>";
    int number = 1;
    for (const PageSection& section : sections) {
        page << "<a href=\"#" << section.id << "\">" << number++ << ". " << section.title << "</a> ";
    }
    page << "</nav>\n";
}

} // namespace

// The one place that sets which sections appear and in what order. Numbers follow from position:
// with no optional section Data is 7 and Files is 8, while a penalty grid alone takes 7 and moves
// them to 8 and 9. Each id must equal the one its writer puts on the section element.
std::vector<PageSection> pageSections(const ReportInput& input) {
    std::vector<PageSection> sections = {
        {"run", "The run", writeRunSection},
        {"tree", "Tree", writeTreeSection},
        {"ontogenies", "Ontogenies", writeOntogenySection},
        {"morphospace", "Morphospace", writeMorphospaceSection},
        {"shapes", "Shapes", writeShapeSection},
        {"branches", "Branches", writeBranchTableSection},
    };
    if (input.treeSet.kind != TreeSetKind::None) {
        sections.push_back({"tree-set", "Trees", writeTreeSetSection});
    }
    if (!input.penaltyGrid.columns.empty()) {
        sections.push_back({"penalties", "Penalty factors", writePenaltyGridSection});
    }
    if (disparityShown(input)) {
        sections.push_back({"disparity", "Disparity", writeDisparitySection});
    }
    sections.push_back({"data", "Data", writeDataSection});
    sections.push_back({"files", "Files", writeFilesSection});
    return sections;
}

// Writes nothing at all when there are no warnings, so no empty frame appears. The warning texts
// are plain and are escaped here.
void writeWarningsBox(std::ostream& page, const ReportInput& input) {
    if (input.warnings.empty()) {
        return;
    }
    page << "<div class=\"warnings-box\" role=\"note\">\n<p><b>Read the results with care:</b></p>\n<ul>\n";
    for (const ResultWarning& warning : input.warnings) {
        page << "<li>" << escapeHtml(warning.text) << "</li>\n";
    }
    page << "</ul>\n</div>\n";
}

// Writes the page from top to bottom in one pass and does not go back, so whatever the upper part
// needs must be known before it is written. In the style element kFigureAndPrintStyle comes after
// kStyle, and CSS lets the later of two equally specific rules win.
void writeReportPage(std::ostream& page, const ReportInput& input) {
    page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
            "<meta charset=\"utf-8\"/>\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
            "<title>VORLAN results: "
         << escapeHtml(input.settings.outputPrefix) << "</title>\n<style>" << kStyle << kFigureAndPrintStyle
         << "</style>\n</head>\n<body>\n";
    page << "<h1>Ancestral ontogenetic trajectories</h1>\n<p class=\"lead\">VORLAN results for <b>"
         << escapeHtml(input.settings.inputPath) << "</b> on the tree <b>"
         << escapeHtml(input.settings.treePath) << "</b></p>\n";
    // Built once and used for both the contents and the bodies, which keeps their order, numbers
    // and ids in step.
    const std::vector<PageSection> sections = pageSections(input);
    writeContents(page, sections);
    writeWarningsBox(page, input);
    int number = 1;
    for (const PageSection& section : sections) {
        section.write(page, input, number++);
    }
    page << "</body>\n</html>\n";
}

} // namespace vorlan
