/*
 * Evaluates the fitted curve and the Abbe number with errors propagated from one covariance;
 * AbbeNumber works from the values and gradients that IndexAt stored.
 */
#include "fit/derived_values.h"

namespace hartmann {

DerivedValue IndexAt(const HartmannValues& parameters, const Covariance& covariance, double x) {
  const double c = parameters.c;
  const double d = x - parameters.x0;
  DerivedValue n;
  n.value = HartmannIndex(parameters, x);
  n.gradient[0] = 1.0;
  n.gradient[1] = 1.0 / d;
  // The sign is positive because x0 enters d negated: c = 2 and d = 4 give 0.125.
  n.gradient[2] = c / d / d;
  n.error = PropagatedError(covariance, n.gradient);
  return n;
}

DerivedValue AbbeNumber(const DerivedValue& n_mid, const DerivedValue& n_short,
                        const DerivedValue& n_long, const Covariance& covariance) {
  const double spread = n_short.value - n_long.value;
  DerivedValue v;
  v.value = (n_mid.value - 1.0) / spread;
  for (int i = 0; i < 3; ++i) {
    v.gradient[i] =
        (n_mid.gradient[i] - v.value * (n_short.gradient[i] - n_long.gradient[i])) / spread;
  }
  v.error = PropagatedError(covariance, v.gradient);
  return v;
}

}  // namespace hartmann
