#pragma once

#include <cstdint>

#include "fit/least_squares.h"

namespace hartmann {

// Hartmann's formula fitted in double: from the curve through the file's first, middle and
// last pair, and from the curve through the first, middle and last pair in order of x; the
// lower of the two minima is the result.
struct HartmannDoubleFit {
  bool started = false;           // a start curve with finite parameters was found
  bool has_minimum = false;       // fit holds a minimum (converged or not)
  bool second_start_won = false;  // the start in order of x gave the lower minimum
  bool two_starts = false;        // the two starts were different and both were run
  // Neither start curve led to a converged minimum outside the data, and the start from the
  // profile of ss over x0 gave the result.
  bool profile_start_won = false;
  NoMinimumCause cause = NoMinimumCause::kNone;  // without a minimum: why
  double x0_direction = 0.0;                     // kRunaway: the sign of x0 as it ran off
  LeastSquaresFit fit;
};

// iterations > 0: exactly that many iterations from each start, without a convergence test.
HartmannDoubleFit FitHartmannInDouble(const FitData& data, std::int64_t iterations,
                                      std::int64_t max_iterations);

// The curve n = n0 + c / (x - x0) through three points, as the interactive program lays it,
// in double: (n0, c, x0), not finite when there is none.
Parameters HartmannThroughThreePoints(double x1, double n1, double x2, double n2, double x3,
                                      double n3);

}  // namespace hartmann
