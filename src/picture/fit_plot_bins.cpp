#include "picture/fit_plot_bins.h"

#include <algorithm>
#include <cmath>

namespace hartmann::plot {

PairRanges ScanPairRanges(const PlotPairs& pairs) {
  PairRanges ranges;
  ForEachDrawablePair(pairs, [&](double xi, double ni) {
    if (ranges.drawable == 0) {
      ranges.x_min = ranges.x_max = xi;
      ranges.n_min = ranges.n_max = ni;
    }
    ++ranges.drawable;
    ranges.x_min = std::min(ranges.x_min, xi);
    ranges.x_max = std::max(ranges.x_max, xi);
    ranges.n_min = std::min(ranges.n_min, ni);
    ranges.n_max = std::max(ranges.n_max, ni);
  });
  return ranges;
}

ColumnBins BinPairsByColumn(const PlotPairs& pairs, const HartmannCurve& parameters,
                            AxisRange x_range, int columns) {
  ColumnBins bins;
  bins.columns.resize(static_cast<std::size_t>(std::max(columns, 1)));
  const double last_column = static_cast<double>(bins.columns.size() - 1);
  const double scale = static_cast<double>(bins.columns.size()) / (x_range.hi - x_range.lo);
  ForEachDrawablePair(pairs, [&](double xi, double ni) {
    const double place = std::clamp((xi - x_range.lo) * scale, 0.0, last_column);
    ColumnBin& bin = bins.columns[static_cast<std::size_t>(place)];
    if (bin.points == 0) bin.n_min = bin.n_max = ni;
    ++bin.points;
    bin.n_min = std::min(bin.n_min, ni);
    bin.n_max = std::max(bin.n_max, ni);
    const double r = ni - FitValue(parameters, xi);
    if (!std::isfinite(r)) return;
    if (bin.residuals == 0) bin.r_min = bin.r_max = bin.r_shift = r;
    if (bins.residuals == 0) bins.r_min = bins.r_max = r;
    ++bin.residuals;
    ++bins.residuals;
    bin.r_min = std::min(bin.r_min, r);
    bin.r_max = std::max(bin.r_max, r);
    bins.r_min = std::min(bins.r_min, r);
    bins.r_max = std::max(bins.r_max, r);
    const double d = r - bin.r_shift;
    bin.r_sum += d;
    bin.r_sum2 += d * d;
  });
  return bins;
}

}  // namespace hartmann::plot
