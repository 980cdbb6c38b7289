// The results page: one self-contained HTML file (inline CSS and SVG, nothing fetched) that
// shows a run for a reader: the run, the tree with its timing changes, the ontogenies on the
// aligned axis, the trajectories in morphospace, the shapes, the branches, the disparity.
#pragma once

#include "report/report_input.h"

#include <ostream>

namespace vorlan {

void writeReportPage(std::ostream& page, const ReportInput& input);

} // namespace vorlan
