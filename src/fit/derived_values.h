#pragma once

#include "adjustment/model_parameters.h"
#include "fit/covariance.h"
#include "fit/data_summary.h"

namespace hartmann {

// A value computed in double from the fitted parameters, with its propagated error.
struct DerivedValue {
  double value = 0.0;
  double error = 0.0;
  double gradient[3] = {};  // with respect to (n0, c, x0)
};

// n = n0 + c / (x - x0) at x, gradient (1, 1 / d, c / d / d) with d = x - x0.
DerivedValue IndexAt(const HartmannValues& parameters, const Covariance& covariance, double x);
inline DerivedValue IndexAt(const ModelParameters& p, const Covariance& covariance, double x) {
  return IndexAt(HartmannValues{p.n0, p.c, p.x0}, covariance, x);
}

// The Abbe number (n_mid - 1) / (n_short - n_long), its gradient from those of the three
// indices: (g_mid - v * (g_short - g_long)) / (n_short - n_long).
DerivedValue AbbeNumber(const DerivedValue& n_mid, const DerivedValue& n_short,
                        const DerivedValue& n_long, const Covariance& covariance);

}  // namespace hartmann
