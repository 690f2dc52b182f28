#pragma once

#include <string>
#include <vector>

#include "picture/fit_plot_bins.h"
#include "picture/fit_plot_curve.h"
#include "picture/fit_plot_layout.h"

namespace hartmann::plot {

// What stands in front of a legend line: the look of the points, of the binned columns, of
// the curve, or nothing (a parameter line, a note).
// kFormula: a compared formula's line in its own colour (dashed: its curve is drawn too).
enum class LegendSymbol { kNone, kPoint, kColumnRange, kColumnSpread, kCurve, kFormula };

struct LegendLine {
  LegendSymbol symbol = LegendSymbol::kNone;
  std::string text;              // clean UTF-8
  bool note = false;             // a remark on what is not shown: set apart in grey
  const char* colour = nullptr;  // kFormula's colour
  bool dashed = false;           // kFormula: the line of its curve
};

// Draws the legend in the corner of the upper panel where it covers the fewest points and
// curve pieces (top right first when several are equally free). Lines too long or too many for
// the panel are cut short with "…".
void AppendLegend(std::string& out, const std::vector<LegendLine>& lines, const Panel& panel,
                  const ColumnBins& bins, const std::vector<CurveRun>& curve);

}  // namespace hartmann::plot
