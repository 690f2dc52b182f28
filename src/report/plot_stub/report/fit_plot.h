#pragma once

// Stand-in for the picture's declaration until src/report/fit_plot.h is there; the build
// takes this folder only while src/report/fit_plot.cpp is missing.
#include <string>
#include <vector>

#include "adjustment/model_parameters.h"
#include "measurements/measurement_table.h"

namespace hartmann {

struct FitPlotInput {
  std::string title;                         // the data file's name, UTF-8
  std::string x_label;                       // "x / nm", "x / µm" or "x"
  const MeasurementTable* table = nullptr;   // the pairs as loaded
  ModelParameters parameters;                // the fitted floats
  std::vector<std::string> parameter_lines;  // ready texts such as "n0 = 1.498967 ± 0.000028"
};

// An SVG picture: points, the fitted curve over the data range, a residual panel, axes.
std::string BuildFitPlotSvg(const FitPlotInput& input);

}  // namespace hartmann
