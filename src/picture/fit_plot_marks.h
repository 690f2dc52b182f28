#pragma once

#include <string>
#include <vector>

#include "picture/fit_plot_bins.h"
#include "picture/fit_plot_curve.h"
#include "picture/fit_plot_layout.h"

namespace hartmann::plot {

// Every drawable pair as a small circle in the upper panel, and its residual, when finite, in
// the lower one.
void AppendPointMarks(std::string& out, const PlotPairs& pairs, const HartmannCurve& parameters,
                      const Panel& upper, const Panel& lower);

// The pairs binned by pixel column: in the upper panel the range of n in each column; in the
// lower one the range of the residuals, and darker their mean ± one standard deviation.
void AppendColumnMarks(std::string& out, const ColumnBins& bins, const Panel& upper,
                       const Panel& lower);

// The fitted curve, one line for each run, clipped to the upper panel.
void AppendCurve(std::string& out, const std::vector<CurveRun>& runs, const Panel& upper);

// A dashed upright line at x in both panels, named by label at its top (the pole), on its
// left or right (where the curve leaves room).
void AppendMarkerLine(std::string& out, double x, const char* label, bool label_left,
                      const Panel& upper, const Panel& lower, double label_y = 0.0);

// The line of zero residual.
void AppendZeroLine(std::string& out, const Panel& lower);

}  // namespace hartmann::plot
