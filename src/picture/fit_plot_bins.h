#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "adjustment/model_parameters.h"
#include "fit/data_summary.h"
#include "lab_files/decimal_column.h"
#include "measurements/measurement_table.h"
#include "picture/fit_plot_ticks.h"

namespace hartmann::plot {

// Hartmann's curve n = n0 + c / (x - x0) in double (the float parameters of the interactive
// program's fit widened exactly).
struct HartmannCurve {
  constexpr HartmannCurve() = default;
  constexpr HartmannCurve(double n0_, double c_, double x0_) : n0(n0_), c(c_), x0(x0_) {}
  constexpr HartmannCurve(const ModelParameters& p) : n0(p.n0), c(p.c), x0(p.x0) {}
  double n0 = 0.0;
  double c = 0.0;
  double x0 = 0.0;
};

// The fitted curve, as the report evaluates it.
inline double FitValue(const HartmannCurve& p, double x) {
  return HartmannIndex(HartmannValues{p.n0, p.c, p.x0}, x);
}

// The pairs to draw, in file order: the float table of the interactive program's reading (its
// pair i in slot i, from 1) or the report's doubles (pair i at i - 1).
struct PlotPairs {
  PlotPairs() = default;
  // The table's pairs: its count, unless its columns are shorter than that.
  PlotPairs(const MeasurementTable* table) {
    if (table == nullptr) return;
    const auto slots = static_cast<std::int64_t>(std::min(table->x.size(), table->n.size()));
    count = std::clamp<std::int64_t>(table->count, 0, slots > 0 ? slots - 1 : 0);
    x_float = table->x.data();
    n_float = table->n.data();
  }
  const float* x_float = nullptr;
  const float* n_float = nullptr;
  ColumnValues x_double;  // the report's doubles, where x_float is null
  ColumnValues n_double;
  std::int64_t count = 0;
};

// Calls visit(x, n) for each pair that can be drawn (x and n both finite), in file order.
template <typename Visit>
void ForEachDrawablePair(const PlotPairs& pairs, Visit visit) {
  for (std::int64_t i = 0; i < pairs.count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double xi = pairs.x_float == nullptr ? pairs.x_double[k] : pairs.x_float[k + 1];
    const double ni = pairs.n_float == nullptr ? pairs.n_double[k] : pairs.n_float[k + 1];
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
PairRanges ScanPairRanges(const PlotPairs& pairs);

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
ColumnBins BinPairsByColumn(const PlotPairs& pairs, const HartmannCurve& parameters,
                            AxisRange x_range, int columns);

}  // namespace hartmann::plot
