#pragma once

#include <cstdint>

#include "fit/least_squares.h"

namespace hartmann {

// Hartmann's formula fitted in double by the profile over x0: for a fixed x0 the formula is
// linear in n0 and c, so the least-squares sum of that linear fit is a function of x0 alone.
// Its local minima outside the data (x0 below the smallest x and above the largest) are
// bracketed on a grid, refined by Brent's method, and the lowest is finished by Gauss–Newton
// steps in (n0, c, x0), which give the convergence test and the covariance.
struct HartmannDoubleFit {
  bool started = false;      // the profile had finite pairs of at least two x to work on
  bool has_minimum = false;  // fit holds a minimum (converged or not)
  // Evaluations of the profile: the grid and the refinement (each one pass over its pairs).
  std::int64_t profile_evaluations = 0;
  NoMinimumCause cause = NoMinimumCause::kNone;  // without a minimum: why
  double x0_direction = 0.0;  // kRunaway: the sign of x0's way off; kPoleAtData: of x0 - data
  LeastSquaresFit fit;        // the Gauss–Newton steps from the profile's minimum
};

// iterations > 0: exactly that many Gauss–Newton steps from the profile's minimum, without a
// convergence test; otherwise at most max_iterations steps.
HartmannDoubleFit FitHartmannInDouble(const FitData& data, std::int64_t iterations,
                                      std::int64_t max_iterations);

}  // namespace hartmann
