#include "fit/data_checks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <utility>

#include "fit/hartmann_in_double.h"

namespace hartmann {
namespace {

// The continued fraction of the regularised incomplete beta function I_x(a, b) (modified
// Lentz), good for x < (a + 1) / (a + b + 2).
double BetaFraction(double a, double b, double x) {
  constexpr double kTiny = 1e-300;
  constexpr double kTolerance = 1e-15;
  double c = 1.0;
  double d = 1.0 - (a + b) * x / (a + 1.0);
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1.0 / d;
  double h = d;
  for (int m = 1; m < 10000; ++m) {
    const double m2 = 2.0 * m;
    double an = m * (b - m) * x / ((a + m2 - 1.0) * (a + m2));
    d = 1.0 + an * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1.0 + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    h *= d * c;
    an = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1.0));
    d = 1.0 + an * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1.0 + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1.0) < kTolerance) break;
  }
  return h;
}

double IncompleteBeta(double a, double b, double x) {
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                a * std::log(x) + b * std::log1p(-x));
  if (x < (a + 1.0) / (a + b + 2.0)) return front * BetaFraction(a, b, x) / a;
  return 1.0 - front * BetaFraction(b, a, 1.0 - x) / b;
}

// The t at which the two-sided tail is p: bisection on a scale of logarithms.
double StudentBound(double p, double dof) {
  double low = 0.0;
  double high = 1e12;
  for (int k = 0; k < 200 && high - low > 1e-12 * high; ++k) {
    const double mid = low == 0.0 ? std::sqrt(high) : std::sqrt(low * high);
    (StudentTwoSidedTail(mid, dof) > p ? low : high) = mid;
  }
  return high;
}

// The margin of the outlier test beyond the t of the Bonferroni bound: Hartmann's formula only
// approximates a glass's dispersion, and over a wide range of wavelengths its residuals run in
// smooth waves above the noise that make the pairs at the ends look off by up to three times
// that t (clean files of catalogue glasses from 365 to 1000 nm); a mistyped digit or a shifted
// decimal point is off by tens to thousands of times.
constexpr double kOutlierMargin = 4.0;
constexpr std::size_t kOutlierCandidates = 5;
// Above this many pairs one pair hardly moves the fit, and the linearised residual is the
// fit of the others'.
constexpr std::size_t kMostPairsRefitted = 65536;

// The pair i predicted by the fit of all the other pairs: its residual against that fit over
// the error of that difference, s_(i) √(1 + g (JᵀWJ)⁻¹_(i) gᵀ). NaN when the others have no
// minimum.
double LeftOutResidual(const FitData& data, std::size_t left_out) {
  const std::size_t count = data.x.size();
  std::vector<double> x, n, sigma;
  x.reserve(count - 1);
  n.reserve(count - 1);
  for (std::size_t i = 0; i < count; ++i) {
    if (i == left_out) continue;
    x.push_back(data.x[i]);
    n.push_back(data.n[i]);
    if (!data.sigma.empty()) sigma.push_back(data.sigma[i]);
  }
  FitData others;
  others.x = ColumnValues(x);
  others.n = ColumnValues(n);
  others.sigma = sigma;
  const HartmannDoubleFit fit = FitHartmannInDouble(others, 0, 100);
  if (!fit.has_minimum) return std::nan("");
  const Parameters& p = fit.fit.p;
  const double w = data.sigma.empty() ? 1.0 : 1.0 / data.sigma[left_out];
  const double d = data.x[left_out] - p[2];
  const double g[3] = {w, w / d, w * p[1] / (d * d)};
  double spread = 0.0;
  for (int j = 0; j < 3; ++j) {
    for (int k = 0; k < 3; ++k) spread += g[j] * fit.fit.inverse[j][k] * g[k];
  }
  const double s2 = fit.fit.ss / (static_cast<double>(count) - 4.0);
  const double difference = (data.n[left_out] - (p[0] + p[1] / d)) * w;
  const double error = std::sqrt(s2 * (1.0 + spread));
  if (error > 0.0) return difference / error;
  return difference == 0.0 ? 0.0 : (difference > 0.0 ? HUGE_VAL : -HUGE_VAL);
}

void CheckOutliers(const FitData& data, const ReportPairs& pairs, const HartmannValues& p,
                   const double (&a)[6][6], double ss, DataChecks& checks) {
  const std::size_t count = data.x.size();
  if (count < 5 || static_cast<std::int64_t>(count) > DataChecks::kMostPairsForOutliers) return;
  if (!std::isfinite(ss)) return;
  const double dof = static_cast<double>(count) - 4.0;
  checks.outliers_tested = true;
  const double t_bound = StudentBound(0.01 / static_cast<double>(count), dof);
  checks.outlier_bound = kOutlierMargin * t_bound;
  // Residuals far below the numbers' own digits are rounding of the fit, not of the data.
  double largest_n = 0.0;
  for (std::size_t i = 0; i < count; ++i) largest_n = std::max(largest_n, std::fabs(data.n[i]));
  const double floor = 1e-10 * largest_n;
  // The candidates: the studentized residuals of the linearised fit at the minimum (h the
  // leverage of the pair) beyond the plain bound, largest first; each is then tested by the
  // fit of the others, which a pair far off does not pull to itself.
  std::vector<std::pair<double, std::size_t>> candidates;
  for (std::size_t i = 0; i < count; ++i) {
    const double d = data.x[i] - p.x0;
    const double w = data.sigma.empty() ? 1.0 : 1.0 / data.sigma[i];
    const double g[3] = {w, w / d, w * p.c / (d * d)};
    double h = 0.0;
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) h += g[j] * a[j][k] * g[k];
    }
    const double residual = data.n[i] - (p.n0 + p.c / d);
    if (!(std::fabs(residual) > floor)) continue;
    const double e = residual * w;
    const double without = (ss - e * e / (1.0 - h)) / dof;
    const double t =
        h < 1.0 - 1e-9 && without > 0.0 ? std::fabs(e) / std::sqrt(without * (1.0 - h)) : HUGE_VAL;
    if (t > t_bound) candidates.emplace_back(t, i);
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const auto& x, const auto& y) { return x.first > y.first; });
  if (candidates.size() > kOutlierCandidates) candidates.resize(kOutlierCandidates);
  std::vector<OutlierPair> found;
  for (const auto& [linear_t, i] : candidates) {
    const double t = count <= kMostPairsRefitted ? LeftOutResidual(data, i) : linear_t;
    if (!(std::fabs(t) > checks.outlier_bound)) continue;
    const double residual = data.n[i] - (p.n0 + p.c / (data.x[i] - p.x0));
    found.push_back(OutlierPair{pairs.Line(static_cast<std::int64_t>(i)), residual, t});
  }
  std::sort(found.begin(), found.end(),
            [](const OutlierPair& x, const OutlierPair& y) { return x.line < y.line; });
  checks.outliers = std::move(found);
}

void CheckRising(const HartmannValues& p, const Covariance& covariance, const DataSummary& data,
                 DataChecks& checks) {
  if (!(data.x_max > data.x_min) || (p.x0 >= data.x_min && p.x0 <= data.x_max)) return;
  const double d1 = data.x_min - p.x0;
  const double d2 = data.x_max - p.x0;
  const double rise = p.c / d2 - p.c / d1;
  const double g[3] = {0.0, 1.0 / d2 - 1.0 / d1, p.c / (d2 * d2) - p.c / (d1 * d1)};
  const double error = PropagatedError(covariance, g);
  checks.rise = rise;
  checks.rise_error = error;
  checks.rising = rise > 0.0 && (!std::isfinite(error) || rise > 3.0 * error);
}

void CheckDuplicates(const FitData& data, const ReportPairs& pairs, DataChecks& checks) {
  const std::size_t count = data.x.size();
  if (static_cast<std::int64_t>(count) > DataChecks::kMostPairsForDuplicates) return;
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0U);
  std::stable_sort(order.begin(), order.end(), [&data](std::uint32_t i, std::uint32_t j) {
    if (data.x[i] != data.x[j]) return data.x[i] < data.x[j];
    return data.n[i] < data.n[j];
  });
  std::vector<DuplicatePair> found;
  for (std::size_t k = 1, first = 0; k < count; ++k) {
    const std::uint32_t i = order[first];
    const std::uint32_t j = order[k];
    if (data.x[i] == data.x[j] && data.n[i] == data.n[j]) {
      ++checks.duplicate_count;
      found.push_back(DuplicatePair{pairs.Line(j), pairs.Line(i)});
    } else {
      first = k;
    }
  }
  // In a long table with few digits the same wavelength measured twice gives the same pair by
  // chance; only repeats of a share of its pairs (a table or a block pasted twice) point to a
  // mistake there. A short table is typed by hand, and any repeat in it is worth a look.
  if (static_cast<std::int64_t>(count) >= DataChecks::kPairsOfALongTable &&
      checks.duplicate_count * 100 < static_cast<std::int64_t>(count)) {
    checks.duplicate_count = 0;
    return;
  }
  std::sort(found.begin(), found.end(),
            [](const DuplicatePair& a, const DuplicatePair& b) { return a.line < b.line; });
  if (found.size() > DataChecks::kDuplicatesKept) found.resize(DataChecks::kDuplicatesKept);
  checks.duplicates = std::move(found);
}

}  // namespace

double StudentTwoSidedTail(double t, double dof) {
  if (std::isnan(t)) return std::nan("");
  if (std::isinf(t)) return 0.0;
  return IncompleteBeta(dof / 2.0, 0.5, dof / (dof + t * t));
}

DataChecks CheckData(const FitData& data, const ReportPairs& pairs, const HartmannValues& p,
                     const double (&inverse)[6][6], double ss, const Covariance& covariance,
                     const DataSummary& summary) {
  DataChecks checks;
  CheckOutliers(data, pairs, p, inverse, ss, checks);
  CheckRising(p, covariance, summary, checks);
  CheckDuplicates(data, pairs, checks);
  return checks;
}

}  // namespace hartmann
