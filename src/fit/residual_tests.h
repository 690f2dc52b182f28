#pragma once

#include <cstdint>
#include <span>

namespace hartmann {

// Whether residuals, taken in order of x, run in waves rather than scatter: the runs test
// (Wald–Wolfowitz) on their signs and the Durbin–Watson statistic.
struct ResidualTests {
  std::int64_t runs = 0;   // R: maximal stretches of one sign, zeros left out
  std::int64_t plus = 0;   // n₊
  std::int64_t minus = 0;  // n₋
  bool runs_test = false;  // both signs are there and the variance of R is positive
  double runs_z = 0.0;     // (R - μ) / σ; many too few runs give a large negative z
  double runs_p = 0.0;     // two-sided: erfc(|z| / √2)
  double durbin_watson = 0.0;  // Σ (eᵢ - eᵢ₋₁)² / Σ eᵢ²; about 2 for independent residuals
};

// The sums of both tests, gathered residual by residual in order of x, so that long files need
// no array of residuals.
// The first residual and the first sign let the sums of consecutive stretches be joined.
struct ResidualSums {
  std::int64_t count = 0;
  std::int64_t plus = 0;
  std::int64_t minus = 0;
  std::int64_t runs = 0;
  int first_sign = 0;
  int last_sign = 0;
  double first = 0.0;
  double last = 0.0;
  double squared_steps = 0.0;
  double squares = 0.0;
};

inline void AddResidual(ResidualSums& sums, double e) {
  if (sums.count > 0) {
    const double step = e - sums.last;
    sums.squared_steps += step * step;
  } else {
    sums.first = e;
  }
  sums.squares += e * e;
  sums.last = e;
  ++sums.count;
  if (e == 0.0) return;  // a zero has no sign: it neither ends nor starts a run
  const int sign = e > 0.0 ? 1 : -1;
  if (sign > 0) {
    ++sums.plus;
  } else {
    ++sums.minus;
  }
  if (sign != sums.last_sign) ++sums.runs;
  if (sums.first_sign == 0) sums.first_sign = sign;
  sums.last_sign = sign;
}

// Joins the sums of the residuals that follow to those before them: the counts are those of
// one pass over both; the two sums of squares differ from one pass's by rounding only.
void JoinResidualSums(ResidualSums& sums, const ResidualSums& next);

ResidualTests FinishResidualTests(const ResidualSums& sums);

// Both tests on residuals already in order of x.
ResidualTests TestResiduals(std::span<const double> residuals_in_x_order);

}  // namespace hartmann
