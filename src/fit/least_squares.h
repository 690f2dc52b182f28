#pragma once

#include <cstdint>

#include "fit/model.h"

namespace hartmann {

enum class LeastSquaresEnd {
  kConverged,     // the last full step moved no parameter by more than 1e-6 of its mean error
  kNotConverged,  // max_iterations were run without that
  kNoMinimum,     // no minimum at finite parameters (singular normal equations, NaN, ...)
};

// The least-squares minimum of Σ w (n - f(x))² with w = 1 / sigma² (or 1), found by damped
// Gauss–Newton (Levenberg–Marquardt) on QR factors of the Jacobian.
struct LeastSquaresFit {
  LeastSquaresEnd end = LeastSquaresEnd::kNoMinimum;
  std::int64_t iterations = 0;  // Jacobians evaluated
  Parameters p{};               // the point of the lowest sum of squares found
  double ss = 0.0;              // Σ w r² at p (χ² when weighted)
  // (Jᵀ W J)⁻¹ at p; the covariance is m0² times it (unweighted) or it (weighted).
  double inverse[kMostParameters][kMostParameters] = {};
};

struct LeastSquaresOptions {
  std::int64_t max_iterations = 100;
};

LeastSquaresFit FitLeastSquares(const Model& model, const FitData& data, const Parameters& start,
                                const LeastSquaresOptions& options);

}  // namespace hartmann
