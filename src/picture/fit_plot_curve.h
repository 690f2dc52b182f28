#pragma once

#include <vector>

#include "picture/fit_plot_bins.h"

namespace hartmann::plot {

// A point of the fitted curve in data units; n is ±infinity only at an end beside the pole.
struct CurvePoint {
  double x = 0.0;
  double n = 0.0;
};
using CurveRun = std::vector<CurvePoint>;

// The fitted curve from x_lo to x_hi sampled at `samples` + 1 even steps, as runs that never
// cross the pole at x0: a run that meets the pole ends at x0 with the infinity its side tends
// to, and the next one starts there with the other. Samples with a value that is not finite
// are left out and end a run.
std::vector<CurveRun> SampleFitCurve(const HartmannCurve& parameters, double x_lo, double x_hi,
                                     int samples);

}  // namespace hartmann::plot
