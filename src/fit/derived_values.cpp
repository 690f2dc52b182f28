/*
 * Evaluates the fitted curve and the Abbe number with propagated errors; the gradients IndexAt
 * stores are what AbbeNumber later needs, so its three indices must come from the same fit and
 * covariance.
 */
#include "fit/derived_values.h"

#include <cstddef>

#include "fit/derived.h"

namespace hartmann {

DerivedValue IndexAt(const HartmannValues& parameters, const Covariance& covariance, double x) {
  const double c = parameters.c;
  const double d = x - parameters.x0;
  DerivedValue n;
  n.value = HartmannIndex(parameters, x);
  n.gradient[0] = 1.0;
  n.gradient[1] = 1.0 / d;
  // The derivative by x0 is positive c / d², since x0 enters d with a minus sign: c = 100, d = 200
  // gives 0.0025.
  n.gradient[2] = c / d / d;
  n.error = PropagatedError(covariance, n.gradient);
  return n;
}

DerivedValue AbbeNumber(const DerivedValue& n_mid, const DerivedValue& n_short,
                        const DerivedValue& n_long, const Covariance& covariance) {
  // The k-parameter propagation of fit/derived.h, over Hartmann's three.
  const auto propagated = [](const DerivedValue& v) {
    PropagatedValue p;
    p.value = v.value;
    p.error = v.error;
    // Entries from 3 on keep the zeros of PropagatedValue's initialiser, so they add nothing to
    // the error.
    for (std::size_t j = 0; j < 3; ++j) p.gradient[j] = v.gradient[j];
    return p;
  };
  const PropagatedValue nu = PropagatedAbbeNumber(propagated(n_mid), propagated(n_short),
                                                  propagated(n_long), OfThree(covariance));
  DerivedValue v;
  v.value = nu.value;
  v.error = nu.error;
  for (std::size_t j = 0; j < 3; ++j) v.gradient[j] = nu.gradient[j];
  return v;
}

}  // namespace hartmann
