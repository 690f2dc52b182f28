#include "picture/fit_plot_curve.h"

#include <cmath>
#include <limits>

#include "picture/fit_plot_bins.h"

namespace hartmann::plot {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

void EndRun(std::vector<CurveRun>& runs, CurveRun& run) {
  if (run.size() >= 2) runs.push_back(run);
  run.clear();
}

}  // namespace

std::vector<CurveRun> SampleFitCurve(const HartmannCurve& parameters, double x_lo, double x_hi,
                                     int samples) {
  std::vector<CurveRun> runs;
  if (!(x_lo < x_hi) || samples < 1) return runs;
  const double x0 = parameters.x0;
  const double c = parameters.c;
  // Only where c is a non-zero number is there a pole, and then only when x0 is in the range.
  const bool pole = c != 0.0 && std::isfinite(c) && x0 > x_lo && x0 < x_hi;
  // Left of the pole c / (x - x0) tends to -sign(c) · infinity, right of it to +sign(c) · ∞.
  const double left_limit = c > 0.0 ? -kInfinity : kInfinity;
  CurveRun run;
  bool right_of_pole = false;
  for (int j = 0; j <= samples; ++j) {
    const double x = j == samples ? x_hi : x_lo + (x_hi - x_lo) * j / samples;
    if (pole && !right_of_pole && x >= x0) {
      if (!run.empty()) run.push_back({x0, left_limit});
      EndRun(runs, run);
      run.push_back({x0, -left_limit});
      right_of_pole = true;
      if (x == x0) continue;
    }
    const double n = FitValue(parameters, x);
    if (std::isfinite(n)) {
      run.push_back({x, n});
    } else {
      EndRun(runs, run);
    }
  }
  EndRun(runs, run);
  return runs;
}

}  // namespace hartmann::plot
