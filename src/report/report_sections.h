// The sections of the results page, each written as one HTML <section> with its figure, and the
// page's outline: the list of the sections a run shows, in page order, numbered as they come.
// A figure is a <figure> whose drawing is written with writeFigureSvg (report/figure_svg.h), or
// beside which writeSvgDownload puts the link, so that every figure of the page can be saved as
// an SVG file; the page's tests check that every <figure> has that link.
#pragma once

#include "report/report_input.h"

#include <ostream>
#include <string>
#include <vector>

namespace vorlan {

// `number` is the section's place on the page, written in its heading.
using SectionWriter = void (*)(std::ostream& page, const ReportInput& input, int number);

struct PageSection {
    const char* id;    // the anchor of the <section>, linked from the contents bar
    const char* title; // the contents bar's short name of the section
    SectionWriter write;
};

// The run, the branch table and the data sections are written by report_page.cpp itself.
void writeTreeSection(std::ostream& page, const ReportInput& input, int number);
void writeOntogenySection(std::ostream& page, const ReportInput& input, int number);
void writeMorphospaceSection(std::ostream& page, const ReportInput& input, int number);
void writeShapeSection(std::ostream& page, const ReportInput& input, int number);
void writeDisparitySection(std::ostream& page, const ReportInput& input, int number);
// With --penalties: the changes of every branch at every penalty factor, as a grid.
void writePenaltyGridSection(std::ostream& page, const ReportInput& input, int number);
// With several trees (polytomies resolved, --trees): the main tree and the clades' shares.
void writeTreeSetSection(std::ostream& page, const ReportInput& input, int number);
// With several trees, the branch table's column of the share of the trees holding each branch's
// clade that give it the main tree's changes: its header and each branch's cell; empty otherwise.
std::string treeShareHeader(const ReportInput& input);
std::string treeShareCell(const ReportInput& input, int node);
// Within the data section, with --missing: the landmarks estimated in each specimen and what from,
// or those left out of every specimen.
void writeMissingLandmarkNotes(std::ostream& page, const ReportInput& input);
// The run's result files, linked.
void writeFilesSection(std::ostream& page, const ReportInput& input, int number);

// The warnings that bear on what the results mean, in one box above the sections; nothing when
// there are none.
void writeWarningsBox(std::ostream& page, const ReportInput& input);

// The sections this run's page shows, in order.
std::vector<PageSection> pageSections(const ReportInput& input);

// The disparity section is there when the run measured the disparity (-d).
inline bool disparityShown(const ReportInput& input) {
    return input.settings.disparityOutput && !input.reconstruction.stageDisparity.empty();
}

} // namespace vorlan
