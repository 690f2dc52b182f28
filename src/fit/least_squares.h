#pragma once

#include <cstdint>
#include <functional>

#include "fit/model.h"

namespace hartmann {

enum class LeastSquaresEnd {
  kConverged,     // the last full step moved no parameter by more than 1e-6 of its mean error
  kNotConverged,  // max_iterations were run without that, or no step lowered the sum any more
  kNoMinimum,     // no minimum at finite parameters (see NoMinimumCause)
};

enum class NoMinimumCause {
  kNone,
  kNotFinite,   // the formula or the sum of squares is not finite at the start or after a step
  kSingular,    // the Jacobian has no full rank: a parameter is not determined by the data
  kRunaway,     // the parameters ran off (LeastSquaresOptions::runaway said so)
  kPoleAtData,  // Hartmann: the sum only falls as the pole x0 closes in on the data's edge
};

// The least-squares minimum of Σ w (n - f(x))² with w = 1 / sigma² (or 1), found by damped
// Gauss–Newton (Levenberg–Marquardt) on QR factors of the weighted Jacobian.
struct LeastSquaresFit {
  LeastSquaresEnd end = LeastSquaresEnd::kNoMinimum;
  NoMinimumCause cause = NoMinimumCause::kNone;
  std::int64_t iterations = 0;  // steps taken (the trials a step rejected not counted)
  Parameters p{};               // the point of the lowest sum of squares found
  double ss = 0.0;              // Σ w r² at p (χ² when weighted)
  // (Jᵀ W J)⁻¹ at p; the covariance is m0² times it (unweighted) or it (weighted).
  double inverse[kMostParameters][kMostParameters] = {};
};

struct LeastSquaresOptions {
  std::int64_t max_iterations = 100;
  // false: exactly max_iterations iterations, without a convergence test.
  bool test_convergence = true;
  // Tells, after each step taken, whether the parameters have run off towards a limit that
  // is no minimum (Hartmann's x0 towards infinity); the fit then ends without a minimum.
  std::function<bool(const Parameters&)> runaway;
};

// Starts at start; the first k parameters are fitted, the others stay 0.
LeastSquaresFit FitLeastSquares(const Model& model, const FitData& data, const Parameters& start,
                                const LeastSquaresOptions& options);

// Σ w (n - f(x))² alone, with the same summation as the fit (NaN where f has no value).
double SumOfSquares(const Model& model, const FitData& data, const Parameters& p);

}  // namespace hartmann
