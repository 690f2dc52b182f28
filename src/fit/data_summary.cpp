#include "fit/data_summary.h"

#include <cmath>
#include <cstddef>

#include "fit/derived_values.h"

namespace hartmann {

DataSummary SummarizeData(const MeasurementTable& table, const ModelParameters& parameters,
                          bool residuals) {
  DataSummary s;
  bool any_x = false;
  double sum = 0.0;
  double largest = -1.0;
  const auto count = static_cast<std::size_t>(table.count);
  for (std::size_t i = 1; i <= count; ++i) {
    const float x = table.x[i];
    if (std::isnan(x)) {
      s.x_has_nan = true;
    } else if (!any_x) {
      s.x_min = s.x_max = x;
      any_x = true;
    } else {
      if (x < s.x_min) s.x_min = x;
      if (x > s.x_max) s.x_max = x;
    }
    if (!residuals) continue;
    const double r = double{table.n[i]} - FittedIndex(parameters, x);
    sum += r * r;
    // A NaN residual is taken once, so that it shows; otherwise the largest magnitude.
    if (std::fabs(r) > largest || (std::isnan(r) && !std::isnan(largest))) {
      largest = std::isnan(r) ? NAN : std::fabs(r);
      s.residual_max = r;
      s.residual_max_line = static_cast<std::int64_t>(i);
    }
  }
  if (residuals) s.residual_rms = std::sqrt(sum / static_cast<double>(table.count));
  return s;
}

}  // namespace hartmann
