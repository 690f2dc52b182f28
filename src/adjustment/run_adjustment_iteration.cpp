#include "adjustment/run_adjustment_iteration.h"
#include "adjustment/float_convention.h"

#include "adjustment/gather_normal_sums.h"

namespace hartmann {

// Every reduced value, correction and parameter is stored as a float; each right-hand side
// is evaluated in double from the stored floats, a product before the division after it.
IterationResult RunAdjustmentIteration(const MeasurementTable& table, ModelParameters& parameters) {
  IterationResult r;
  r.sums = GatherNormalSums(table, parameters);
  const double a12 = r.sums.a12;
  const double a13 = r.sums.a13;
  const double b1 = r.sums.b1;
  const double a22 = r.sums.a22;
  const double a23 = r.sums.a23;
  const double b2 = r.sums.b2;
  const double a33 = r.sums.a33;
  const double b3 = r.sums.b3;
  const double ll = r.sums.ll;

  // The count becomes a float here; above 2^24 pairs it is rounded.
  r.a11 = static_cast<float>(table.count);
  const double a11 = r.a11;

  // Eliminate n0.
  r.a22_1 = static_cast<float>(a22 - a12 * a12 / a11);
  r.a23_1 = static_cast<float>(a23 - a12 * a13 / a11);
  r.b2_1 = static_cast<float>(b2 - a12 * b1 / a11);
  r.a33_1 = static_cast<float>(a33 - a13 * a13 / a11);
  r.b3_1 = static_cast<float>(b3 - a13 * b1 / a11);
  r.ll_1 = static_cast<float>(ll - b1 * b1 / a11);
  const double a22_1 = r.a22_1;
  const double a23_1 = r.a23_1;
  const double b2_1 = r.b2_1;
  const double a33_1 = r.a33_1;
  const double b3_1 = r.b3_1;
  const double ll_1 = r.ll_1;

  // Eliminate c.
  r.a33_2 = static_cast<float>(a33_1 - a23_1 * a23_1 / a22_1);
  r.b3_2 = static_cast<float>(b3_1 - a23_1 * b2_1 / a22_1);
  r.ll_2 = static_cast<float>(ll_1 - b2_1 * b2_1 / a22_1);
  const double a33_2 = r.a33_2;
  const double b3_2 = r.b3_2;
  const double ll_2 = r.ll_2;

  r.vv = static_cast<float>(ll_2 - b3_2 * b3_2 / a33_2);

  // Back-substitute.
  Corrections& k = r.corrections;
  k.dx0 = static_cast<float>(b3_2 / a33_2);
  k.dc = static_cast<float>((b2_1 - double{k.dx0} * a23_1) / a22_1);
  k.dn0 = static_cast<float>((b1 - double{k.dc} * a12 - double{k.dx0} * a13) / a11);

  parameters.x0 = static_cast<float>(double{parameters.x0} + k.dx0);
  parameters.c = static_cast<float>(double{parameters.c} + k.dc);
  parameters.n0 = static_cast<float>(double{parameters.n0} + k.dn0);
  return r;
}

}  // namespace hartmann
