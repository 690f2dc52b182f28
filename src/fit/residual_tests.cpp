#include "fit/residual_tests.h"

#include <cmath>

namespace hartmann {

void JoinResidualSums(ResidualSums& sums, const ResidualSums& next) {
  if (next.count == 0) return;
  if (sums.count == 0) {
    sums = next;
    return;
  }
  const double step = next.first - sums.last;
  sums.squared_steps += step * step + next.squared_steps;
  sums.squares += next.squares;
  sums.count += next.count;
  sums.plus += next.plus;
  sums.minus += next.minus;
  // A run that goes on across the join was counted on both sides.
  sums.runs += next.runs - (next.first_sign != 0 && next.first_sign == sums.last_sign ? 1 : 0);
  if (sums.first_sign == 0) sums.first_sign = next.first_sign;
  if (next.last_sign != 0) sums.last_sign = next.last_sign;
  sums.last = next.last;
}

ResidualTests FinishResidualTests(const ResidualSums& sums) {
  ResidualTests t;
  t.runs = sums.runs;
  t.plus = sums.plus;
  t.minus = sums.minus;
  t.durbin_watson = sums.squared_steps / sums.squares;  // NaN when every residual is 0
  if (sums.plus == 0 || sums.minus == 0) return t;
  // In double: 2 n₊ n₋ (2 n₊ n₋ - M) outgrows 64-bit integers from about 10^5 signs.
  const double np = static_cast<double>(sums.plus);
  const double nm = static_cast<double>(sums.minus);
  const double m = np + nm;
  const double product = 2.0 * np * nm;
  const double mean = product / m + 1.0;
  const double variance = product * (product - m) / (m * m * (m - 1.0));
  if (!(variance > 0.0)) return t;
  t.runs_test = true;
  t.runs_z = (static_cast<double>(sums.runs) - mean) / std::sqrt(variance);
  t.runs_p = std::erfc(std::fabs(t.runs_z) / std::sqrt(2.0));
  return t;
}

ResidualTests TestResiduals(std::span<const double> residuals_in_x_order) {
  ResidualSums sums;
  for (const double e : residuals_in_x_order) AddResidual(sums, e);
  return FinishResidualTests(sums);
}

}  // namespace hartmann
