#include "fit/data_summary.h"

#include <cmath>

namespace hartmann {

DataSummary SummarizeData(const ReportPairs& pairs, const HartmannValues& parameters,
                          bool residuals) {
  DataSummary s;
  bool any_x = false;
  double sum = 0.0;
  double largest = -1.0;
  const std::int64_t count = pairs.Count();
  for (std::int64_t i = 0; i < count; ++i) {
    const double x = pairs.X(i);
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
    const double r = pairs.N(i) - HartmannIndex(parameters, x);
    sum += r * r;
    // A NaN residual is taken once, so that it shows; otherwise the largest magnitude.
    if (std::fabs(r) > largest || (std::isnan(r) && !std::isnan(largest))) {
      largest = std::isnan(r) ? NAN : std::fabs(r);
      s.residual_max = r;
      s.residual_max_line = pairs.Line(i);
    }
  }
  if (residuals) s.residual_rms = std::sqrt(sum / static_cast<double>(count));
  return s;
}

}  // namespace hartmann
