#pragma once

#include <string>
#include <vector>

#include "fit/compare_models.h"
#include "picture/fit_plot_bins.h"

namespace hartmann {

// A position of x marked in both panels (the --at positions with their n).
struct PlotMark {
  double x = 0.0;
  std::string label;
};

// A pair the report names as an outlier: ringed in both panels with its line.
struct PlotOutlier {
  double x = 0.0;
  double n = 0.0;
  std::string label;  // "Zeile 7"
};

struct FitPlotInput {
  std::string title;                         // the data file's name, UTF-8
  std::string x_label;                       // "x / nm", "x / µm" or "x"
  plot::PlotPairs pairs;                     // the pairs as loaded
  plot::HartmannCurve parameters;            // n0, c, x0 of the fitted n = n0 + c / (x - x0)
  std::vector<std::string> parameter_lines;  // ready texts such as "n0 = 1.498967 ± 0.000028"
  std::vector<PlotMark> marks = {};          // positions marked with a line and a label
  std::vector<PlotOutlier> outliers = {};    // ringed in red with their labels
  std::string warning = {};                  // shown in red over the panel ("nicht konvergiert")
  // --compare: every fitted formula's residuals in the lower panel, one colour each, and the
  // best formula's curve beside Hartmann's.
  const ModelComparison* comparison = nullptr;
  // The ids of the picture's parts begin with this: pictures within one HTML page need their
  // own.
  std::string id_prefix = "hf";
  // A file of its own, with the XML declaration and the namespace; false for a picture inside
  // an HTML page, where a declaration has no place and the parser knows the namespace.
  bool standalone = true;
};

// An SVG picture: points, the fitted curve over the data range, a residual panel, axes.
std::string BuildFitPlotSvg(const FitPlotInput& input);

}  // namespace hartmann
