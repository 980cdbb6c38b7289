#include "report/page_style.h"

namespace vorlan {

// The branch table has ten columns (eleven with a set of trees): a smaller type, narrower cells
// and cells that wrap keep it within the column of a 1280 px screen. On paper every table takes
// the page's width and wraps whatever does not fit, and a figure is scaled down to fit one page
// rather than cut.
const char* const kFigureAndPrintStyle = R"(
th, td { padding: 3px 8px; }
#branches table { font-size: 0.86em; }
#branches th, #branches td { padding: 3px 5px; }
#branches th { vertical-align: bottom; }
#branches td.kind { min-width: 7em; }
#branches td.ages { min-width: 9em; }
p.svg-download { margin: 2px 0 6px; font-size: 0.85em; }
p.svg-download a { color: #335; }
svg.turnable { cursor: grab; touch-action: none; user-select: none; -webkit-user-select: none; }
svg.turnable:active { cursor: grabbing; }
.turn-help button { font: inherit; font-size: 0.9em; }
label.show-ancestors { font-size: 0.9em; margin-left: 4px; }
#show-ancestors:not(:checked) ~ figure .ancestor { display: none; }
table.key { font-size: 0.85em; }
figure img.drawing { display: block; width: 100%; height: auto; }
@page { size: A4; margin: 14mm 12mm; }
@media print {
  body { max-width: none; padding: 0; font-size: 10pt; line-height: 1.3; }
  nav, .turn-help, p.svg-download, .show-ancestors { display: none; }
  section { break-before: page; }
  section#run { break-before: auto; }
  h2, h3 { break-after: avoid-page; }
  .scroll { overflow: visible; }
  table { width: 100%; font-size: 8pt; }
  th, td { padding: 2px 4px; white-space: normal; }
  #files td:first-child { overflow-wrap: anywhere; }
  td.number { white-space: nowrap; }
  #branches td.kind, #branches td.ages { min-width: 0; }
  thead { display: table-header-group; }
  tr, figure, .card, .legend { break-inside: avoid-page; }
  figure svg, .card svg, figure img { max-width: 100%; max-height: 235mm; height: auto; }
  #shapes figure { break-inside: auto; }
  .cards { gap: 6px; }
  .card { width: calc(50% - 22px); }
  .card svg { width: 100%; height: auto; }
  a { color: inherit; text-decoration: none; }
}
)";

} // namespace vorlan
