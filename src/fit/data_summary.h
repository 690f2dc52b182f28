#pragma once

#include <cstdint>

#include "fit/report_pairs.h"

namespace hartmann {

// The fitted Hartmann parameters as the report gives them: the interactive program's floats
// widened (--precision float), or the double fit's.
struct HartmannValues {
  double n0 = 0.0;
  double c = 0.0;
  double x0 = 0.0;
};

// n0 + c / (x - x0), in double; c = 0 gives n0 everywhere (also at x0, where the formula has
// no pole then). The one evaluation of the fitted curve for the report and its picture.
inline double HartmannIndex(const HartmannValues& p, double x) {
  if (p.c == 0.0) return p.n0;
  return p.n0 + p.c / (x - p.x0);
}

// What one pass over the pairs gives: the range of x and the residuals n - fitted n of the
// fitted parameters, in double.
struct DataSummary {
  double x_min = 0.0;  // over the x that are not NaN
  double x_max = 0.0;
  bool x_has_nan = false;
  double residual_rms = 0.0;  // sqrt(sum of r * r / count), summed in file order (doubles:
                              // in chunks of 2^16 pairs whose sums are added in file order)
  double residual_max = 0.0;  // the residual of largest magnitude (the first of equals)
  std::int64_t residual_max_line = 0;
};

// With residuals false only the range of x is taken (there is no fit to compare with).
DataSummary SummarizeData(const ReportPairs& pairs, const HartmannValues& parameters,
                          bool residuals);

}  // namespace hartmann
