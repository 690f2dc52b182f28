/*
 * Scales a fit's inverse matrix into a covariance and propagates it into the errors of values
 * computed from the parameters. CovarianceOf comes first; PropagatedIndex then yields n with its
 * gradient, and PropagatedAbbeNumber combines three such results, so they must all share one model
 * and one covariance.
 */
#include "fit/derived.h"

#include <cmath>
#include <span>

namespace hartmann {

ParameterCovariance CovarianceOf(const LeastSquaresFit& fit, std::size_t k, std::int64_t count,
                                 bool weighted) {
  ParameterCovariance covariance;
  covariance.k = k;
  // Unweighted, count must exceed k: ss = 2e-10 from 5 pairs with k = 3 gives 1e-10, while count =
  // k divides by zero.
  const double scale =
      weighted ? 1.0 : fit.ss / static_cast<double>(count - static_cast<std::int64_t>(k));
  for (std::size_t i = 0; i < k; ++i) {
    for (std::size_t j = 0; j < k; ++j) covariance.c[i][j] = scale * fit.inverse[i][j];
  }
  return covariance;
}

double PropagatedError(const ParameterCovariance& covariance, const Parameters& gradient) {
  double sum = 0.0;
  for (std::size_t i = 0; i < covariance.k; ++i) {
    double row = 0.0;
    for (std::size_t j = 0; j < covariance.k; ++j) row += covariance.c[i][j] * gradient[j];
    sum += gradient[i] * row;
  }
  return std::sqrt(sum);
}

PropagatedValue PropagatedIndex(const Model& model, const Parameters& p,
                                const ParameterCovariance& covariance, double x) {
  PropagatedValue v;
  // With a single x the first k entries are the gradient; v.gradient stays 0 beyond them.
  double jacobian[kMostParameters] = {};
  model.evaluate(p, std::span<const double>(&x, 1), &v.value, jacobian);
  for (std::size_t j = 0; j < model.k; ++j) v.gradient[j] = jacobian[j];
  v.error = PropagatedError(covariance, v.gradient);
  return v;
}

PropagatedValue PropagatedAbbeNumber(const PropagatedValue& n_mid, const PropagatedValue& n_short,
                                     const PropagatedValue& n_long,
                                     const ParameterCovariance& covariance) {
  PropagatedValue v;
  const double d = n_short.value - n_long.value;
  v.value = (n_mid.value - 1.0) / d;
  for (std::size_t j = 0; j < covariance.k; ++j) {
    // The quotient rule with v.value standing for (n_mid - 1) / d, so it must be set before this
    // loop.
    v.gradient[j] = (n_mid.gradient[j] - v.value * (n_short.gradient[j] - n_long.gradient[j])) / d;
  }
  v.error = PropagatedError(covariance, v.gradient);
  return v;
}

}  // namespace hartmann
