#pragma once

#include <cstddef>
#include <cstdint>

#include "fit/least_squares.h"
#include "fit/model.h"

namespace hartmann {

// The covariance of a model's k fitted parameters; rows and columns from k on are 0.
struct ParameterCovariance {
  std::size_t k = 0;
  double c[kMostParameters][kMostParameters] = {};
};

// C = m0² (Jᵀ J)⁻¹ with m0² = ss / (count - k) for equal weights; C = (Jᵀ W J)⁻¹ when the
// pairs carry their own uncertainties (W = 1 / sigma²), which then already give the scale.
ParameterCovariance CovarianceOf(const LeastSquaresFit& fit, std::size_t k, std::int64_t count,
                                 bool weighted);

// A value computed from fitted parameters, with its error √(gᵀ C g).
struct PropagatedValue {
  double value = 0.0;
  double error = 0.0;
  Parameters gradient{};  // with respect to the model's parameters
};

// √(gᵀ C g), summed as Σi gi (Σj Cij gj) in order.
double PropagatedError(const ParameterCovariance& covariance, const Parameters& gradient);

// The model's n at x (x in the model's unit) with its error.
PropagatedValue PropagatedIndex(const Model& model, const Parameters& p,
                                const ParameterCovariance& covariance, double x);

// The Abbe number (n_mid - 1) / (n_short - n_long); its gradient
// (g_mid - ν (g_short - g_long)) / (n_short - n_long) carries the correlations of the three
// indices through C.
PropagatedValue PropagatedAbbeNumber(const PropagatedValue& n_mid, const PropagatedValue& n_short,
                                     const PropagatedValue& n_long,
                                     const ParameterCovariance& covariance);

}  // namespace hartmann
