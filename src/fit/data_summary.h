#pragma once

#include <cstdint>

#include "adjustment/model_parameters.h"
#include "measurements/measurement_table.h"

namespace hartmann {

// What one pass over the pairs gives: the range of x and the residuals n - fitted n of the
// fitted parameters, in double.
struct DataSummary {
  float x_min = 0.0f;  // over the x that are not NaN
  float x_max = 0.0f;
  bool x_has_nan = false;
  double residual_rms = 0.0;  // sqrt(sum of r * r / count), summed in file order
  double residual_max = 0.0;  // the residual of largest magnitude (the first of equals)
  std::int64_t residual_max_line = 0;
};

// With residuals false only the range of x is taken (there is no fit to compare with).
DataSummary SummarizeData(const MeasurementTable& table, const ModelParameters& parameters,
                          bool residuals);

}  // namespace hartmann
