#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "adjustment/model_parameters.h"
#include "measurements/measurement_table.h"
#include "picture/fit_plot_ticks.h"

namespace hartmann::plot {

// n0 + c / (x - x0) in double from the float parameters; c = 0 gives n0 everywhere (also at
// x0, where the model has no pole then).
inline double FitValue(const ModelParameters& p, double x) {
  const double c = p.c;
  if (c == 0.0) return p.n0;
  return static_cast<double>(p.n0) + c / (x - static_cast<double>(p.x0));
}

// The pairs the table holds: its count, unless its columns are shorter than that.
inline std::int64_t PairCount(const MeasurementTable& table) {
  const auto slots = static_cast<std::int64_t>(std::min(table.x.size(), table.n.size()));
  return std::clamp<std::int64_t>(table.count, 0, slots > 0 ? slots - 1 : 0);
}

// Calls visit(x, n) for each pair that can be drawn (x and n both finite), in file order.
template <typename Visit>
void ForEachDrawablePair(const MeasurementTable& table, Visit visit) {
  const float* x = table.x.data();
  const float* n = table.n.data();
  for (std::int64_t i = 1, count = PairCount(table); i <= count; ++i) {
    const double xi = x[i];
    const double ni = n[i];
    if (std::isfinite(xi) && std::isfinite(ni)) visit(xi, ni);
  }
}

// The pairs that can be drawn.
struct PairRanges {
  std::int64_t drawable = 0;
  double x_min = 0.0;
  double x_max = 0.0;
  double n_min = 0.0;
  double n_max = 0.0;
};
PairRanges ScanPairRanges(const MeasurementTable& table);

// The drawable pairs of one pixel column: the range of their n and of their residuals
// n - fit (those that are finite), and the mean and standard deviation of the residuals.
struct ColumnBin {
  std::int64_t points = 0;
  double n_min = 0.0;
  double n_max = 0.0;
  std::int64_t residuals = 0;
  double r_min = 0.0;
  double r_max = 0.0;
  double r_shift = 0.0;  // the first residual; the sums run over r - r_shift against cancellation
  double r_sum = 0.0;
  double r_sum2 = 0.0;
};

struct ColumnBins {
  std::vector<ColumnBin> columns;
  std::int64_t residuals = 0;  // drawable pairs with a finite residual
  double r_min = 0.0;
  double r_max = 0.0;
};

// One pass over the table: each drawable pair goes to the column of its x, the range x_range
// divided into `columns` equal columns.
ColumnBins BinPairsByColumn(const MeasurementTable& table, const ModelParameters& parameters,
                            AxisRange x_range, int columns);

}  // namespace hartmann::plot
