#pragma once

#include "adjustment/model_parameters.h"
#include "fit/covariance.h"

namespace hartmann {

// A value computed in double from the fitted float parameters, with its propagated error.
struct DerivedValue {
  double value = 0.0;
  double error = 0.0;
  double gradient[3] = {};  // with respect to (n0, c, x0)
};

// n = n0 + c / (x - x0) at x, gradient (1, 1 / d, c / d / d) with d = x - x0.
DerivedValue IndexAt(const ModelParameters& parameters, const Covariance& covariance, double x);

// The Abbe number (n_mid - 1) / (n_short - n_long), its gradient from those of the three
// indices: (g_mid - v * (g_short - g_long)) / (n_short - n_long).
DerivedValue AbbeNumber(const DerivedValue& n_mid, const DerivedValue& n_short,
                        const DerivedValue& n_long, const Covariance& covariance);

// The fitted n at x, in double: n0 + c / (x - x0).
inline double FittedIndex(const ModelParameters& parameters, double x) {
  return double{parameters.n0} + double{parameters.c} / (x - double{parameters.x0});
}

}  // namespace hartmann
