// The trajectory drawing on the results page: the run's PREFIX_traj.svg, whose fixed width of 5001
// pixels a browser shows as a cut-off strip, shown here scaled to the page's column.
#pragma once

#include "report/report_input.h"

#include <ostream>
#include <string_view>

namespace vorlan {

// How far what `drawing` draws reaches along `axis` ('x' or 'y'): the largest value it gives an
// attribute x, x1 or x2 (y, y1, y2); 0 when none.
double drawnReach(std::string_view drawing, char axis);

void writeTrajectoryDrawingFigure(std::ostream& page, const ReportInput& input);

} // namespace vorlan
