#include "adjustment/estimate_mean_errors.h"
#include "adjustment/float_convention.h"

#include <cmath>

namespace hartmann {

// The weights are stored as floats; the expressions run in double, products first.
MeanErrors EstimateMeanErrors(const IterationResult& result, std::int64_t count) {
  const double a11 = result.a11;
  const double a22 = result.sums.a22;
  const double a23 = result.sums.a23;
  const double a33 = result.sums.a33;
  const double a22_1 = result.a22_1;
  const double a33_1 = result.a33_1;
  const double a33_2 = result.a33_2;
  const double vv = result.vv;

  const float p_x0 = result.a33_2;
  const float p_c = static_cast<float>(a22_1 * a33_2 / a33_1);
  const float p_n0 = static_cast<float>(a11 * a22_1 * a33_2 / (a33 * a22 - a23 * a23));

  // Three unknowns leave count - 3 degrees of freedom.
  const double f = static_cast<double>(count) - 3.0;

  MeanErrors m;
  m.m_n0 = static_cast<float>(std::sqrt(vv / p_n0 / f));
  m.m_c = static_cast<float>(std::sqrt(vv / p_c / f));
  m.m_x0 = static_cast<float>(std::sqrt(vv / p_x0 / f));
  return m;
}

}  // namespace hartmann
