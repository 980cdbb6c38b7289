// The sections of the results page, each written as one HTML <section> with its figure.
#pragma once

#include "report/report_input.h"

#include <ostream>

namespace vorlan {

void writeTreeSection(std::ostream& page, const ReportInput& input);
void writeOntogenySection(std::ostream& page, const ReportInput& input);
void writeMorphospaceSection(std::ostream& page, const ReportInput& input);
void writeShapeSection(std::ostream& page, const ReportInput& input);
void writeDisparitySection(std::ostream& page, const ReportInput& input);
// The run's result files, linked; `number` is the section's place on the page.
void writeFilesSection(std::ostream& page, const ReportInput& input, int number);

// The disparity section is there when the run measured the disparity (-d).
inline bool disparityShown(const ReportInput& input) {
    return input.settings.disparityOutput && !input.reconstruction.stageDisparity.empty();
}

} // namespace vorlan
