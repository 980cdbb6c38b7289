// The trajectory drawing on the results page: the run's PREFIX_traj.svg, whose fixed width of 5001
// pixels a browser shows as a cut-off strip, shown here scaled to the page's column.
#pragma once

#include "report/report_input.h"

#include <ostream>
#include <string_view>

namespace vorlan {

// The right edge of what `drawing` draws: the largest x, x1 or x2 it gives, nothing when none.
double drawnRightEdge(std::string_view drawing);

void writeTrajectoryDrawingFigure(std::ostream& page, const ReportInput& input);

} // namespace vorlan
