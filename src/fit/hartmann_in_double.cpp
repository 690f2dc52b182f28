#include "fit/hartmann_in_double.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "accelerated/parallel_chunks.h"
#include "fit/models.h"

namespace hartmann {
namespace {

// x0 beyond this many times the largest |x| of the data: the fit runs towards the straight
// line that the formula reaches only in the limit x0 -> ±infinity.
constexpr double kRunawayFactor = 1000.0;

bool RunsOff(const Parameters& p, double largest_x) {
  return std::fabs(p[2]) > kRunawayFactor * largest_x;
}

// What the fit needs to know of the whole table before it starts, found in one pass over
// fixed chunks on all cores: each chunk's answers are exact and taken in file order.
struct TableFacts {
  bool finite = true;      // no NaN or infinity in x or n
  double largest_x = 0.0;  // the largest |x| (with finite)
  double x_min = 0.0;      // the range of x (with finite)
  double x_max = 0.0;
};

TableFacts FindTableFacts(const FitData& data) {
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  const std::size_t size = data.x.size();
  const std::vector<TableFacts> parts =
      accelerated::InFixedChunks(size, kChunk, [&](accelerated::Chunk chunk) {
        TableFacts part;
        part.x_min = part.x_max = data.x[chunk.begin];
        for (std::size_t i = chunk.begin; i < chunk.end; ++i) {
          const double x = data.x[i];
          part.finite = part.finite && std::isfinite(x) && std::isfinite(data.n[i]);
          part.largest_x = std::max(part.largest_x, std::fabs(x));
          part.x_min = std::min(part.x_min, x);
          part.x_max = std::max(part.x_max, x);
        }
        return part;
      });
  TableFacts facts;
  if (!parts.empty()) facts.x_min = facts.x_max = parts[0].x_min;
  for (const TableFacts& part : parts) {
    facts.finite = facts.finite && part.finite;
    facts.largest_x = std::max(facts.largest_x, part.largest_x);
    facts.x_min = std::min(facts.x_min, part.x_min);
    facts.x_max = std::max(facts.x_max, part.x_max);
  }
  return facts;
}

// The pairs the profile is evaluated on, in the formula's unit, with n taken about its
// weighted mean once. A large table is sampled evenly (every stride-th pair): the profile
// only has to bring x0 near the minimum, and the Gauss–Newton steps on all pairs finish it.
struct ProfilePairs {
  std::vector<double> x;
  std::vector<double> dn;         // n - n_mean
  std::vector<double> w;          // 1 / sigma² (1 without uncertainties)
  double weight = 0.0;            // Σ w
  double n_mean = 0.0;            // Σ w n / Σ w
  double x_ref = 0.0;             // Σ w x / Σ w: the origin of the regressor below
  double snn = 0.0;               // Σ w dn²: the sum of squares of n about its mean
  mutable std::vector<double> e;  // the regressor of one x0
};

ProfilePairs TakePairs(const FitData& data, std::size_t most) {
  const std::size_t size = data.x.size();
  const std::size_t stride = (size + most - 1) / most;
  ProfilePairs p;
  const bool weighted = !data.sigma.empty();
  double sn = 0.0, sx = 0.0;
  for (std::size_t i = 0; i < size; i += stride) {
    const double w = weighted ? 1.0 / (data.sigma[i] * data.sigma[i]) : 1.0;
    p.x.push_back(data.x[i] * data.x_scale);
    p.dn.push_back(data.n[i]);
    p.w.push_back(w);
    p.weight += w;
    sn += w * data.n[i];
    sx += w * p.x.back();
  }
  p.n_mean = sn / p.weight;
  p.x_ref = sx / p.weight;
  for (std::size_t i = 0; i < p.dn.size(); ++i) {
    p.dn[i] -= p.n_mean;
    p.snn += p.w[i] * p.dn[i] * p.dn[i];
  }
  p.e.resize(p.x.size());
  return p;
}

// The weighted least-squares line dn = b (e - e_mean) of the pairs' dn against a regressor e
// (n's own mean is taken already), each sum over the deviations from the means, and its sum
// of squares from the residuals themselves rather than by difference of sums.
struct Line {
  double b = 0.0;
  double e_mean = 0.0;
  double ss = 0.0;
};

Line FitLine(const ProfilePairs& p, const std::vector<double>& e) {
  const std::size_t size = e.size();
  double se = 0.0;
  for (std::size_t i = 0; i < size; ++i) se += p.w[i] * e[i];
  Line line;
  line.e_mean = se / p.weight;
  double see = 0.0, sen = 0.0;
  for (std::size_t i = 0; i < size; ++i) {
    const double d = e[i] - line.e_mean;
    see += p.w[i] * d * d;
    sen += p.w[i] * d * p.dn[i];
  }
  line.b = sen / see;
  for (std::size_t i = 0; i < size; ++i) {
    const double r = p.dn[i] - line.b * (e[i] - line.e_mean);
    line.ss += p.w[i] * r * r;
  }
  return line;
}

// The profile at x0. With q = 1 / (x - x0) the formula n0 + c q is a line in q; the regressor
// e = (x_ref - x) / (x - x0) = (x_ref - x0) q - 1 is the same line's, but keeps its digits when
// x0 is far off, where every q is nearly -1 / x0 and their differences would cancel.
struct ProfilePoint {
  double ss = INFINITY;  // NaN and the pole at a pair count as +infinity
  double n0 = NAN;
  double c = NAN;
};

ProfilePoint Profile(const ProfilePairs& p, double x0) {
  for (std::size_t i = 0; i < p.x.size(); ++i) p.e[i] = (p.x_ref - p.x[i]) / (p.x[i] - x0);
  const Line line = FitLine(p, p.e);
  ProfilePoint point;
  if (!std::isfinite(line.ss)) return point;
  point.ss = line.ss;
  point.c = line.b * (p.x_ref - x0);
  point.n0 = p.n_mean - line.b * (1.0 + line.e_mean);
  return point;
}

// x0 on one side of the data at a distance of 10^u widths of the data from its edge.
struct Side {
  double edge = 0.0;
  double sign = 0.0;  // -1 below the data, +1 above
  double width = 0.0;
  double X0(double u) const { return edge + sign * width * std::pow(10.0, u); }
};

// Brent's minimisation (golden sections and parabolas) of the profile over u in [a, b], from
// u with its value fu, which lies below both ends: to the resolution of double, where the
// bracket shrinks below tol, or after most_steps steps.
template <typename F>
double BrentMinimum(const F& f, double a, double b, double u, double fu, std::int64_t most_steps,
                    double* f_min) {
  constexpr double kGolden = 0.3819660112501051;
  double w = u, v = u, fw = fu, fv = fu;
  double d = 0.0, e = 0.0;
  for (std::int64_t step = 0; step < most_steps; ++step) {
    const double middle = 0.5 * (a + b);
    const double tol = 1e-9 * (1.0 + std::fabs(u));
    if (std::fabs(u - middle) <= 2.0 * tol - 0.5 * (b - a)) break;
    bool golden = true;
    if (std::fabs(e) > tol) {
      double r = (u - w) * (fu - fv);
      double q = (u - v) * (fu - fw);
      double p = (u - v) * q - (u - w) * r;
      q = 2.0 * (q - r);
      if (q > 0.0) p = -p;
      q = std::fabs(q);
      const double last = e;
      e = d;
      if (std::fabs(p) < std::fabs(0.5 * q * last) && p > q * (a - u) && p < q * (b - u)) {
        d = p / q;
        const double next = u + d;
        if (next - a < 2.0 * tol || b - next < 2.0 * tol) d = middle > u ? tol : -tol;
        golden = false;
      }
    }
    if (golden) {
      e = u >= middle ? a - u : b - u;
      d = kGolden * e;
    }
    const double next = std::fabs(d) >= tol ? u + d : u + (d > 0.0 ? tol : -tol);
    const double f_next = f(next);
    if (f_next <= fu) {
      (next >= u ? a : b) = u;
      v = w, fv = fw;
      w = u, fw = fu;
      u = next, fu = f_next;
    } else {
      (next < u ? a : b) = next;
      if (f_next <= fw || w == u) {
        v = w, fv = fw;
        w = next, fw = f_next;
      } else if (f_next <= fv || v == u || v == w) {
        v = next, fv = f_next;
      }
    }
  }
  *f_min = fu;
  return u;
}

// The grid of the profile: from 10^-7 widths of the data beside its edge, in steps of a tenth
// of a decade, out to a decade beyond where x0 would be kRunawayFactor times the largest |x|
// (so that a minimum just inside that bound is bracketed; one beyond it counts as running
// off).
constexpr double kNearest = -7.0;
constexpr double kGridStep = 0.1;
constexpr double kFarthest = 30.0;
// The grid runs on at most this many pairs, the refinement on at most kRefinedPairs.
constexpr std::size_t kGridPairs = 4096;
constexpr std::size_t kRefinedPairs = std::size_t{1} << 16;
// The lowest local minima of the grid on each side that are refined.
constexpr std::size_t kRefinedMinima = 3;

struct ProfileMinimum {
  bool found = false;
  Parameters p{};
  double ss = INFINITY;
  NoMinimumCause cause = NoMinimumCause::kNone;  // without a minimum
  double direction = 0.0;
};

ProfileMinimum SearchProfile(const FitData& data, const TableFacts& facts,
                             std::int64_t refinement_steps, std::int64_t& evaluations) {
  ProfileMinimum best;
  const ProfilePairs grid_pairs = TakePairs(data, kGridPairs);
  const bool same_pairs = data.x.size() <= kGridPairs;
  const ProfilePairs refined_pairs = same_pairs ? ProfilePairs{} : TakePairs(data, kRefinedPairs);
  const ProfilePairs& refined = same_pairs ? grid_pairs : refined_pairs;
  if (!(grid_pairs.snn > 0.0)) {
    // Every n the same: c = 0 fits for any x0, and x0 is not determined.
    best.cause = NoMinimumCause::kSingular;
    return best;
  }
  const double width = (facts.x_max - facts.x_min) * data.x_scale;
  // In logarithms, so that x near the end of the double range cannot overflow; bounded, so
  // that x all but equal to their last digits do not make the grid endless.
  double far = std::log10(kRunawayFactor) + std::log10(facts.largest_x * std::fabs(data.x_scale)) -
               std::log10(width);
  far = (far >= 1.0 ? std::min(far, kFarthest) : 1.0) + 1.0;
  const double bound = kRunawayFactor * facts.largest_x * std::fabs(data.x_scale);
  const auto steps = static_cast<std::size_t>(std::ceil((far - kNearest) / kGridStep));
  const Side sides[2] = {{facts.x_min * data.x_scale, -1.0, width},
                         {facts.x_max * data.x_scale, 1.0, width}};
  // The rounding of a profile's value: a local minimum of the grid must lie below both
  // neighbours by more, or it is the noise of a flat profile.
  const double noise = 1e-13 * grid_pairs.snn;
  double lowest = INFINITY, highest = 0.0;
  double near_value[2], far_value[2];
  for (int s = 0; s < 2; ++s) {
    const Side& side = sides[s];
    std::vector<double> f(steps + 1);
    for (std::size_t k = 0; k <= steps; ++k) {
      f[k] = Profile(grid_pairs, side.X0(kNearest + kGridStep * static_cast<double>(k))).ss;
      ++evaluations;
      if (std::isfinite(f[k])) {
        lowest = std::min(lowest, f[k]);
        highest = std::max(highest, f[k]);
      }
    }
    near_value[s] = f[0];
    far_value[s] = f[steps];
    std::vector<std::size_t> minima;
    for (std::size_t k = 1; k < steps; ++k) {
      if (f[k] < f[k - 1] - noise && f[k] < f[k + 1] - noise) minima.push_back(k);
    }
    std::sort(minima.begin(), minima.end(),
              [&f](std::size_t a, std::size_t b) { return f[a] < f[b]; });
    if (minima.size() > kRefinedMinima) minima.resize(kRefinedMinima);
    for (const std::size_t k : minima) {
      const auto at = [&](double u) {
        ++evaluations;
        return Profile(refined, side.X0(u)).ss;
      };
      const double u = kNearest + kGridStep * static_cast<double>(k);
      const double fu = same_pairs ? f[k] : at(u);
      double f_min = fu;
      const double u_min =
          BrentMinimum(at, u - kGridStep, u + kGridStep, u, fu, refinement_steps, &f_min);
      const double x0 = side.X0(u_min);
      if (f_min < best.ss && !(std::fabs(x0) > bound)) {
        const ProfilePoint point = Profile(refined, x0);
        ++evaluations;
        best.found = true;
        best.ss = point.ss;
        best.p = Parameters{point.n0, point.c, x0, 0.0, 0.0, 0.0};
      }
    }
  }
  if (best.found) return best;
  if (!(highest - lowest > noise)) {
    // The same sum for every x0 (two different x): the data do not determine x0.
    best.cause = NoMinimumCause::kSingular;
  } else if (std::min(near_value[0], near_value[1]) <= lowest) {
    best.cause = NoMinimumCause::kPoleAtData;
    best.direction = near_value[0] <= near_value[1] ? -1.0 : 1.0;
  } else {
    best.cause = NoMinimumCause::kRunaway;
    best.direction = far_value[0] <= far_value[1] ? -1.0 : 1.0;
  }
  return best;
}

}  // namespace

HartmannDoubleFit FitHartmannInDouble(const FitData& data, std::int64_t iterations,
                                      std::int64_t max_iterations) {
  HartmannDoubleFit result;
  if (data.x.size() < 3) return result;
  // A pair with NaN or an infinity has no place in a sum of squares (the report names it).
  const TableFacts facts = FindTableFacts(data);
  if (!facts.finite || !(facts.x_min < facts.x_max)) return result;
  result.started = true;
  // --max-iterations bounds the refinement's steps too (the grid is a fixed amount of work);
  // 100 steps bring Brent's method to the resolution of double from any bracket of the grid.
  constexpr std::int64_t kRefinementSteps = 100;
  const std::int64_t refinement_steps =
      iterations > 0 ? kRefinementSteps : std::min(kRefinementSteps, max_iterations);
  const ProfileMinimum minimum =
      SearchProfile(data, facts, refinement_steps, result.profile_evaluations);
  if (!minimum.found) {
    result.cause = minimum.cause;
    result.x0_direction = minimum.direction;
    return result;
  }

  LeastSquaresOptions options;
  options.max_iterations = iterations > 0 ? iterations : max_iterations;
  options.test_convergence = iterations == 0;
  double runaway_sign = 0.0;
  const double largest_x = facts.largest_x * std::fabs(data.x_scale);
  options.runaway = [&](const Parameters& p) {
    if (!RunsOff(p, largest_x)) return false;
    runaway_sign = p[2] > 0.0 ? 1.0 : -1.0;
    return true;
  };
  result.fit = FitLeastSquares(HartmannModel(), data, minimum.p, options);
  if (result.fit.end == LeastSquaresEnd::kNoMinimum) {
    result.cause = result.fit.cause;
    result.x0_direction = runaway_sign;
    return result;
  }
  result.has_minimum = true;
  return result;
}

}  // namespace hartmann
