#pragma once

#include <string>
#include <vector>

#include "adjustment/model_parameters.h"
#include "measurements/measurement_table.h"

namespace hartmann {

struct FitPlotInput {
  std::string title;                         // the data file's name, UTF-8
  std::string x_label;                       // "x / nm", "x / µm" or "x"
  const MeasurementTable* table = nullptr;   // the pairs as loaded (slot 0 unused; pairs 1..count)
  ModelParameters parameters;                // the fitted floats n0, c, x0 of n = n0 + c / (x - x0)
  std::vector<std::string> parameter_lines;  // ready texts such as "n0 = 1.498967 ± 0.000028"
};

// An SVG picture: points, the fitted curve over the data range, a residual panel, axes.
std::string BuildFitPlotSvg(const FitPlotInput& input);

}  // namespace hartmann
