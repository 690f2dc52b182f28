#include "fit/covariance.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "fit/derived.h"

namespace hartmann {
namespace {

// How far rounding alone may carry a correlation of an inverse that is positive definite past
// ±1: a few units in the last place of the quotient, far less than this.
constexpr double kCorrelationRounding = 1e-12;

// The correlation of parameters i and j from the inverse. An inverse whose pair of rows gives
// more than 1 in magnitude is no covariance (the normal matrix it came from was not positive
// definite, as float sums of a fit that ran away can be): the correlation is not determined,
// NaN like one from a diagonal that is not positive.
double Correlation(const Matrix3& q, int i, int j) {
  const double r = q.m[i][j] / std::sqrt(q.m[i][i] * q.m[j][j]);
  return std::fabs(r) > 1.0 + kCorrelationRounding ? std::numeric_limits<double>::quiet_NaN() : r;
}

}  // namespace

// The inverse by cofactors, each product in double from the stored floats, in the order
// written here; the reference model of the tests follows the same order.
Covariance ComputeCovariance(const IterationResult& result, std::int64_t count) {
  const double a11 = result.a11;
  const double a12 = result.sums.a12;
  const double a13 = result.sums.a13;
  const double a22 = result.sums.a22;
  const double a23 = result.sums.a23;
  const double a33 = result.sums.a33;

  const double c11 = a22 * a33 - a23 * a23;
  const double c12 = a13 * a23 - a12 * a33;
  const double c13 = a12 * a23 - a13 * a22;
  const double c22 = a11 * a33 - a13 * a13;
  const double c23 = a12 * a13 - a11 * a23;
  const double c33 = a11 * a22 - a12 * a12;
  const double det = a11 * c11 + a12 * c12 + a13 * c13;

  Covariance v;
  const double cofactors[3][3] = {{c11, c12, c13}, {c12, c22, c23}, {c13, c23, c33}};
  const double s2 = double{result.vv} / (static_cast<double>(count) - 3.0);
  v.m0 = std::sqrt(s2);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      v.inverse.m[i][j] = cofactors[i][j] / det;
      v.c.m[i][j] = s2 * v.inverse.m[i][j];
    }
  }
  v.n0_c = Correlation(v.inverse, 0, 1);
  v.n0_x0 = Correlation(v.inverse, 0, 2);
  v.c_x0 = Correlation(v.inverse, 1, 2);
  return v;
}

Covariance CovarianceOfFit(const double (&inverse)[6][6], double ss, std::int64_t count,
                           double s2) {
  Covariance v;
  v.m0 = std::sqrt(ss / (static_cast<double>(count) - 3.0));
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      v.inverse.m[i][j] = inverse[i][j];
      v.c.m[i][j] = s2 * inverse[i][j];
    }
  }
  v.n0_c = Correlation(v.inverse, 0, 1);
  v.n0_x0 = Correlation(v.inverse, 0, 2);
  v.c_x0 = Correlation(v.inverse, 1, 2);
  return v;
}

ParameterCovariance OfThree(const Covariance& covariance) {
  ParameterCovariance three;
  three.k = 3;
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) three.c[i][j] = covariance.c.m[i][j];
  }
  return three;
}

double PropagatedError(const Covariance& covariance, const double (&g)[3]) {
  // Written once, for any k parameters (fit/derived.h).
  const Parameters gradient{g[0], g[1], g[2], 0.0, 0.0, 0.0};
  return PropagatedError(OfThree(covariance), gradient);
}

}  // namespace hartmann
