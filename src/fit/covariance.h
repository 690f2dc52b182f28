#pragma once

#include <cstdint>

#include "adjustment/iteration_result.h"

namespace hartmann {

// A symmetric 3 x 3 matrix over (n0, c, x0), in double.
struct Matrix3 {
  double m[3][3] = {};
};

// The covariance of the fitted parameters: C = m0^2 * N^-1, with N the normal matrix of an
// iteration, [[a11, a12, a13], [a12, a22, a23], [a13, a23, a33]], from its stored float sums.
struct Covariance {
  Matrix3 inverse;    // N^-1
  double m0 = 0.0;    // sqrt(vv / (count - 3)), the mean error of unit weight
  Matrix3 c;          // m0^2 * N^-1
  double n0_c = 0.0;  // correlations, from N^-1
  double n0_x0 = 0.0;
  double c_x0 = 0.0;
};

Covariance ComputeCovariance(const IterationResult& result, std::int64_t count);

// The covariance of a double fit from its (JᵀWJ)⁻¹: times s2 (m0² unweighted; 1, or χ²/dof
// with --scale-errors, weighted); m0 = √(ss / (count - 3)) either way.
Covariance CovarianceOfFit(const double (&inverse)[6][6], double ss, std::int64_t count, double s2);

// Hartmann's covariance as that of a model of three parameters (fit/derived.h).
struct ParameterCovariance;
ParameterCovariance OfThree(const Covariance& covariance);

// The error sqrt(g' C g) of a value whose gradient with respect to (n0, c, x0) is g.
double PropagatedError(const Covariance& covariance, const double (&g)[3]);

}  // namespace hartmann
