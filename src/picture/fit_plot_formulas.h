#pragma once

#include <string>
#include <vector>

#include "fit/compare_models.h"
#include "picture/fit_plot_bins.h"
#include "picture/fit_plot_curve.h"
#include "picture/fit_plot_layout.h"

namespace hartmann::plot {

// A fitted formula of --compare in the picture: its residuals as the mean of each pixel
// column's (a line through the columns that have pairs, in order of x), and for the best
// formula, when it is not Hartmann's, its curve beside Hartmann's.
struct FormulaTrace {
  std::string label;  // "sellmeier3 (bestes AICc)"
  const char* colour = nullptr;
  std::vector<CurvePoint> residuals;  // x in the file's unit, n the mean residual
  std::vector<CurvePoint> curve;      // empty but for the best formula
};

// One trace per fitted formula, in the order of the comparison's ranking (best first).
std::vector<FormulaTrace> TraceFormulas(const ModelComparison& comparison, const PlotPairs& pairs,
                                        AxisRange x_range, int columns, double x_lo, double x_hi);

// The largest magnitude of the traces' residuals (0 without any).
double LargestTracedResidual(const std::vector<FormulaTrace>& traces);

// The residual lines in the lower panel, and the best formula's curve (dashed) in the upper.
void AppendFormulaTraces(std::string& out, const std::vector<FormulaTrace>& traces,
                         const Panel& upper, const Panel& lower);

}  // namespace hartmann::plot
