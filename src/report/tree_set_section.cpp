// The section on the trees behind the results, shown when the run analysed several: the
// resolutions of the tree's polytomies or a set of trees (--trees). It names the main tree the
// results come from and gives, for every clade, how often the trees hold it and how often its
// branch changes each way, so a change that rests on an uncertain part of the tree stands out.
#include "core/text_format.h"
#include "report/html_text.h"
#include "report/report_nodes.h"
#include "report/report_sections.h"
#include "report/tree_set_table.h"

#include <string>

namespace vorlan {

namespace {

// The tree in Newick, its species by name, children in the order the tree lists them.
void appendNewick(const ReportInput& input, int node, std::string& text) {
    // A terminal's node number doubles as its index into the species table, so the recursion ends
    // by looking the name up directly. A node that isn't terminal must have exactly two children,
    // since only children[0] and children[1] are read. With species A, B and C and B and C joined,
    // the text grows to (A,(B,C)). The names go in as they are: escaping and the closing semicolon
    // are left to the caller, because this runs once per node.
    const Tree& tree = input.tree;
    if (tree.isTerminal(node)) {
        text.append(input.data.species[static_cast<std::size_t>(node)].name);
        return;
    }
    const auto children = tree.children(node);
    text.push_back('(');
    appendNewick(input, children[0], text);
    text.push_back(',');
    appendNewick(input, children[1], text);
    text.push_back(')');
}

// Needs a kind other than None, as whatever isn't Resolutions is worded as a set of trees. Both
// branches end their paragraph with a colon that leads into the Newick text written after them.
void writeMainTree(std::ostream& page, const ReportInput& input) {
    const TreeSetSummary& summary = input.treeSet;
    if (summary.kind == TreeSetKind::Resolutions) {
        // The number of resolutions is the product over the polytomies, so it grows fast: one with
        // 4 children and one with 5 give 15 * 105 = 1575. It is held as a floating-point value and
        // printed without decimals.
        page << "<p>The tree has " << summary.polytomyCount
             << (summary.polytomyCount == 1 ? " polytomy" : " polytomies") << " below its base, with "
             << formatText("%.0f", summary.resolutionCount) << " binary resolutions. ";
        if (summary.drawn) {
            page
                << summary.treeCount
                << " of them were drawn at random (more than --resolutions allows), with a fixed seed: every "
                   "run on this tree draws the same ones. ";
        } else {
            page << "Every one of them was analysed. ";
        }
        // mainTree counts from 0 and the page from 1, so index 0 reads "resolution 1".
        page << "The results on this page and in every result file come from resolution "
             << summary.mainTree + 1 << ", the most parsimonious (least timing tree length, "
             << formatText("%f", summary.mainTreeLength) << ")";
        if (summary.tiedWithMain > 0) {
            page << "; " << summary.tiedWithMain
                 << (summary.tiedWithMain == 1 ? " later resolution is" : " later resolutions are")
                 << " as parsimonious, and the first in order is shown";
        }
        page << ":</p>\n";
    } else {
        page << "<p>" << summary.treeCount << (summary.treeCount == 1 ? " tree" : " trees") << " of "
             << escapeHtml(input.settings.treePath) << " were analysed";
        if (summary.burnin > 0) {
            page << ", after the first " << summary.burnin << " were skipped as burn-in";
        }
        page << ". The results on this page and in every result file come from the first of them:</p>\n";
    }
    std::string newick;
    appendNewick(input, input.tree.root(), newick);
    // The semicolon ends the whole tree, so it is added once here and not in the recursion. The
    // finished text is then escaped in one go, which covers the species names.
    newick.push_back(';');
    page << "<p class=\"newick\"><code>" << escapeHtml(newick) << "</code></p>\n";
    if (input.settings.decay || input.settings.resampling) {
        page << "<p class=\"note\">The decay values and the resampling support were computed on this tree "
                "only.</p>\n";
    }
}

// The shares are out of the trees that hold the clade, not out of all trees: a clade in 40 of 100
// trees that changes earlier in 10 of them shows 25.0%. The order earlier, later, none must match
// the header row of writeCladeTable.
void writeShareCells(std::ostream& page, const CladeShares& clade, int side) {
    for (const int direction : {kChangeEarlier, kChangeLater, kNoChange}) {
        page << "<td>"
             << percentOf(
                    clade.directions[static_cast<std::size_t>(side)][static_cast<std::size_t>(direction)],
                    clade.treeCount)
             << "%</td>";
    }
}

// Each row has 11 cells: three under the headings that span both header rows, three for the onset,
// three for the offset and two for the main tree's change. A column added to the header needs its
// cell in the loop, and the other way round.
void writeCladeTable(std::ostream& page, const ReportInput& input) {
    const TreeSetSummary& summary = input.treeSet;
    page << "<div class=\"scroll\"><table>\n<thead><tr><th rowspan=\"2\">Clade</th><th rowspan=\"2\">Branch "
            "of the main tree</th><th rowspan=\"2\">Trees holding it</th><th colspan=\"3\">Onset</th>"
            "<th colspan=\"3\">Offset</th><th colspan=\"2\">Main tree's change found</th></tr>\n"
            "<tr><th>earlier</th><th>later</th><th>none</th><th>earlier</th><th>later</th><th>none</th>"
            "<th>onset</th><th>offset</th></tr></thead>\n<tbody>\n";
    for (const CladeShares& clade : summary.clades) {
        // A negative mainNode marks a clade that the main tree lacks. It must not reach nodeName
        // or index mainChanges, so such a row shows dashes in the branch cell and in the last two
        // cells.
        const bool inMain = clade.mainNode >= 0;
        page << "<tr><td>" << escapeHtml(cladeNames(input, clade)) << "</td><td>"
             << (inMain ? escapeHtml(nodeName(input, clade.mainNode)) : std::string("\u2014")) << "</td><td>"
             << percentOf(clade.treeCount, summary.treeCount) << "%</td>";
        writeShareCells(page, clade, kOnsetSide);
        writeShareCells(page, clade, kOffsetSide);
        for (const int side : {kOnsetSide, kOffsetSide}) {
            page << "<td>";
            if (inMain) {
                // The main tree's own direction at this end selects which of the clade's shares is
                // shown, so the figure tells how far the trees agree with the main tree.
                const int change = summary.mainChanges[static_cast<std::size_t>(clade.mainNode)]
                                                      [static_cast<std::size_t>(side)];
                page << formatText("%.1f%%", mainDirectionShare(clade, side, change));
            } else {
                page << "\u2014";
            }
            page << "</td>";
        }
        page << "</tr>\n";
    }
    page << "</tbody></table></div>\n";
}

} // namespace

// Empty without a set of trees, under the same test as treeShareCell, so a table that uses both
// gains the heading and the cells together or not at all.
std::string treeShareHeader(const ReportInput& input) {
    return input.treeSet.kind == TreeSetKind::None ? "" : "<th>Found in the trees (onset|offset)</th>";
}

// The node must be one of the main tree, numbered from 0, because clades outside that tree carry a
// negative mainNode. The clades are searched in order on each call, and the first match gives the
// cell.
std::string treeShareCell(const ReportInput& input, int node) {
    const TreeSetSummary& summary = input.treeSet;
    if (summary.kind == TreeSetKind::None) {
        return "";
    }
    for (const CladeShares& clade : summary.clades) {
        if (clade.mainNode == node) {
            const auto& change = summary.mainChanges[static_cast<std::size_t>(node)];
            // Whole percentages here, against one decimal in the section's table: 66.7 onset and
            // 50.0 offset read 67%|50%.
            return formatText("<td class=\"number\">%.0f%%|%.0f%%</td>",
                              mainDirectionShare(clade, kOnsetSide, change[kOnsetSide]),
                              mainDirectionShare(clade, kOffsetSide, change[kOffsetSide]));
        }
    }
    // A node without a clade in the summary still gets a cell, so the later columns of its row
    // stay in place.
    return "<td class=\"number\">\u2013</td>";
}

// Call it only when the kind isn't None: the heading, the main tree paragraph and the closing note
// all treat the remaining case as a set of trees. The section element opened here is closed by the
// last write below.
void writeTreeSetSection(std::ostream& page, const ReportInput& input, int number) {
    const bool resolutions = input.treeSet.kind == TreeSetKind::Resolutions;
    page << "<section id=\"tree-set\">\n<h2>" << number
         << (resolutions ? ". Resolutions of the tree" : ". Set of trees") << "</h2>\n";
    writeMainTree(page, input);
    writeCladeTable(page, input);
    page
        << "<p class=\"note\">Every clade of the main tree, and every other clade held by at least a tenth "
           "of "
           "the "
        << (resolutions ? "resolutions" : "trees")
        << ". <i>Trees holding it</i> is the share of them in which the clade is found; the onset and offset "
           "columns are, among those, the shares in which the clade's branch changes earlier, later or not "
           "at "
           "all at that end of its ontogeny; <i>main tree's change found</i> is the share of them that give "
           "the branch the main tree's own change (its direction, or no change). A change found in most "
           "trees holds whatever the uncertain parts of the tree; one found in few rests on them. The same "
           "table, for R or Python: <code>"
        << escapeHtml(input.settings.outputPrefix + "_tree_set.csv") << "</code>.</p>\n</section>\n";
}

} // namespace vorlan
