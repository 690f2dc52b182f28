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

// Two minima whose sums of squares differ by less than this share are the same minimum.
constexpr double kSameMinimum = 1e-9;

bool Finite(const Parameters& p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// The index of the pair of that rank in order of x (ties in file order), of finite x from low
// to high. Small tables sort a list of indices; large ones find the rank's bucket of x first,
// so that only its pairs need a list.
std::size_t IndexOfRank(const ColumnValues& x, std::size_t rank, double low, double high) {
  const auto before = [&x](std::size_t a, std::size_t b) {
    return x[a] < x[b] || (x[a] == x[b] && a < b);
  };
  const std::size_t size = x.size();
  std::vector<std::size_t> candidates;
  constexpr std::size_t kSortedDirectly = std::size_t{1} << 20;
  if (size <= kSortedDirectly) {
    candidates.resize(size);
    for (std::size_t i = 0; i < size; ++i) candidates[i] = i;
  } else {
    const double span = high - low;
    constexpr std::size_t kBuckets = std::size_t{1} << 16;
    const double scale = static_cast<double>(kBuckets) / span;
    const auto bucket = [&](double value) {
      if (!(span > 0.0)) return std::size_t{0};
      const double b = (value - low) * scale;
      return std::min(kBuckets - 1, static_cast<std::size_t>(std::max(0.0, b)));
    };
    std::vector<std::size_t> counts(kBuckets, 0);
    for (std::size_t i = 0; i < size; ++i) ++counts[bucket(x[i])];
    std::size_t b = 0;
    std::size_t below = 0;
    while (below + counts[b] <= rank) below += counts[b++];
    for (std::size_t i = 0; i < size; ++i) {
      if (bucket(x[i]) == b) candidates.push_back(i);
    }
    rank -= below;
  }
  std::nth_element(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(rank),
                   candidates.end(), before);
  return candidates[rank];
}

// What the fit needs to know of the whole table before it starts, found in one pass over
// fixed chunks on all cores: each chunk's answers are exact and taken in file order.
struct TableFacts {
  bool finite = true;            // no NaN or infinity in x or n
  double largest_x = 0.0;        // the largest |x| (with finite)
  double x_min = 0.0;            // the first of the smallest x and the last of the largest, as
  double x_max = 0.0;            // std::minmax_element gives them (with finite), and their pairs:
  std::size_t first_lowest = 0;  // the pairs of the lowest and highest rank in order of x
  std::size_t last_highest = 0;  // (ties in file order)
  bool sorted = true;            // x does not fall anywhere (with finite)
};

TableFacts FindTableFacts(const FitData& data) {
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  const std::size_t size = data.x.size();
  const std::vector<TableFacts> parts =
      accelerated::InFixedChunks(size, kChunk, [&](accelerated::Chunk chunk) {
        const std::size_t begin = chunk.begin;
        const std::size_t end = chunk.end;
        TableFacts part;
        part.x_min = part.x_max = data.x[begin];
        part.first_lowest = part.last_highest = begin;
        // Each x is taken from its column once (a column of decimals divides to give it).
        double last = data.x[begin];
        for (std::size_t i = begin; i < end; ++i) {
          const double x = data.x[i];
          part.finite = part.finite && std::isfinite(x) && std::isfinite(data.n[i]);
          part.largest_x = std::max(part.largest_x, std::fabs(x));
          if (x < part.x_min) {
            part.x_min = x;
            part.first_lowest = i;
          }
          if (!(x < part.x_max)) {
            part.x_max = x;
            part.last_highest = i;
          }
          part.sorted = part.sorted && !(x < last);
          last = x;
        }
        // Each chunk also looks at the step from its last x to the next chunk's first.
        if (end < size) part.sorted = part.sorted && !(data.x[end] < last);
        return part;
      });
  TableFacts facts;
  if (!parts.empty()) facts.x_min = facts.x_max = parts[0].x_min;
  for (const TableFacts& part : parts) {
    if (part.x_min < facts.x_min) {
      facts.x_min = part.x_min;
      facts.first_lowest = part.first_lowest;
    }
    if (!(part.x_max < facts.x_max)) {
      facts.x_max = part.x_max;
      facts.last_highest = part.last_highest;
    }
    facts.finite = facts.finite && part.finite;
    facts.sorted = facts.sorted && part.sorted;
    facts.largest_x = std::max(facts.largest_x, part.largest_x);
  }
  return facts;
}

// The start from the profile of the sum of squares over x0: for a fixed x0 the best n0 and c
// are a straight-line fit of n against q = 1 / (x - x0), so each x0 costs one linear fit. x0 is
// tried outside the data, from a hundredth to a hundred widths of the data below and above
// it; a large file is sampled evenly to at most kProfilePairs pairs. For the files whose start
// curves lead nowhere: two of the three pairs with almost the same x, or a pole among the
// data.
constexpr std::size_t kProfilePairs = 4096;

Parameters ProfileStart(const FitData& data, double x_min, double x_max) {
  const std::size_t size = data.x.size();
  const std::size_t stride = std::max<std::size_t>(1, size / kProfilePairs);
  const bool weighted = !data.sigma.empty();
  const double width = (x_max - x_min) * data.x_scale;
  Parameters best{NAN, NAN, NAN};
  double best_ss = INFINITY;
  for (const double side : {-1.0, 1.0}) {
    for (const double widths : {0.01, 0.03, 0.1, 0.3, 1.0, 3.0, 10.0, 30.0, 100.0}) {
      const double x0 =
          (side < 0.0 ? x_min * data.x_scale : x_max * data.x_scale) + side * widths * width;
      double sw = 0.0, sq = 0.0, sn = 0.0;
      for (std::size_t i = 0; i < size; i += stride) {
        const double w = weighted ? 1.0 / (data.sigma[i] * data.sigma[i]) : 1.0;
        sw += w;
        sq += w / (data.x[i] * data.x_scale - x0);
        sn += w * data.n[i];
      }
      const double q_mean = sq / sw;
      const double n_mean = sn / sw;
      double sqq = 0.0, sqn = 0.0;
      for (std::size_t i = 0; i < size; i += stride) {
        const double w = weighted ? 1.0 / (data.sigma[i] * data.sigma[i]) : 1.0;
        const double q = 1.0 / (data.x[i] * data.x_scale - x0) - q_mean;
        sqq += w * q * q;
        sqn += w * q * (data.n[i] - n_mean);
      }
      const double c = sqn / sqq;
      double ss = 0.0;
      for (std::size_t i = 0; i < size; i += stride) {
        const double w = weighted ? 1.0 / (data.sigma[i] * data.sigma[i]) : 1.0;
        const double r = data.n[i] - n_mean - c * (1.0 / (data.x[i] * data.x_scale - x0) - q_mean);
        ss += w * r * r;
      }
      if (ss < best_ss) {
        best_ss = ss;
        best = Parameters{n_mean - c * q_mean, c, x0};
      }
    }
  }
  return best;
}

// Σ w (n - a - b x)² of the best straight line: the limit of the formula for x0 -> ±infinity.
double LineSumOfSquares(const FitData& data) {
  const std::size_t size = data.x.size();
  const bool weighted = !data.sigma.empty();
  const auto weight = [&](std::size_t i) {
    return weighted ? 1.0 / (data.sigma[i] * data.sigma[i]) : 1.0;
  };
  double sw = 0.0, sx = 0.0, sn = 0.0;
  for (std::size_t i = 0; i < size; ++i) {
    sw += weight(i);
    sx += weight(i) * data.x[i];
    sn += weight(i) * data.n[i];
  }
  const double x_mean = sx / sw;
  const double n_mean = sn / sw;
  double sxx = 0.0, sxn = 0.0;
  for (std::size_t i = 0; i < size; ++i) {
    sxx += weight(i) * (data.x[i] - x_mean) * (data.x[i] - x_mean);
    sxn += weight(i) * (data.x[i] - x_mean) * (data.n[i] - n_mean);
  }
  const double b = sxn / sxx;
  double ss = 0.0;
  for (std::size_t i = 0; i < size; ++i) {
    const double r = data.n[i] - n_mean - b * (data.x[i] - x_mean);
    ss += weight(i) * r * r;
  }
  return ss;
}

// A large table is fitted first on every stride-th pair, about kSamplePairs of them, and then
// from that sample's minimum on all pairs: from a start curve far from the minimum most steps
// go into the way there, and each step over 10^7 pairs costs as much as the sample's whole
// fit. A start whose sample minimum has more than kLostOnSample times the sum of squares of
// the best sample minimum is not fitted on all pairs: it has found a false minimum (the
// pole above or among the data, with 15 to 160,000 times the sum of squares on realistic
// files), and a fit on all pairs from there took 9 s on a shuffled file of 10^7 pairs. The
// fit on all pairs is the one that counts: its steps, its test of convergence, its minimum.
constexpr std::size_t kSampledFrom = std::size_t{1} << 20;
constexpr std::size_t kSamplePairs = std::size_t{1} << 16;
constexpr double kLostOnSample = 4.0;

struct SampledStart {
  Parameters from{};        // where the fit on all pairs begins
  double sample_ss = -1.0;  // the sample minimum's sum of squares; -1: no such minimum
};

SampledStart FitOnSample(const FitData& data, const Parameters& start,
                         const LeastSquaresOptions& options, double largest_x) {
  SampledStart result{start, -1.0};
  const std::size_t size = data.x.size();
  if (!options.test_convergence || size < kSampledFrom) return result;
  const std::size_t stride = size / kSamplePairs;
  std::vector<double> x, n, sigma;
  x.reserve(size / stride + 1);
  n.reserve(size / stride + 1);
  for (std::size_t i = 0; i < size; i += stride) {
    x.push_back(data.x[i]);
    n.push_back(data.n[i]);
    if (!data.sigma.empty()) sigma.push_back(data.sigma[i]);
  }
  // The sample's fit ends where it runs off, without a word to the caller's test; a sample
  // that found no minimum, or did not settle, leaves the fit on all pairs to the start.
  LeastSquaresOptions sample_options = options;
  sample_options.runaway = [largest_x](const Parameters& p) { return RunsOff(p, largest_x); };
  const LeastSquaresFit sample =
      FitLeastSquares(HartmannModel(), FitData{x, n, sigma, data.x_scale}, start, sample_options);
  if (sample.end == LeastSquaresEnd::kConverged && Finite(sample.p)) {
    result.from = sample.p;
    result.sample_ss = sample.ss;
  }
  return result;
}

}  // namespace

Parameters HartmannThroughThreePoints(double x1, double n1, double x2, double n2, double x3,
                                      double n3) {
  const double a = (n1 - n2) * (x3 - x2);
  const double b = (n2 - n3) * (x2 - x1);
  const double x0 = (x1 * a - x3 * b) / (a - b);
  const double c = (n1 - n3) * (x1 - x0) * (x3 - x0) / (x3 - x1);
  const double n0 = n2 - c / (x2 - x0);
  return Parameters{n0, c, x0};
}

HartmannDoubleFit FitHartmannInDouble(const FitData& data, std::int64_t iterations,
                                      std::int64_t max_iterations) {
  HartmannDoubleFit result;
  const std::size_t size = data.x.size();
  if (size < 3) return result;
  // A pair with NaN or an infinity has no place in a sum of squares (the report names it).
  const TableFacts facts = FindTableFacts(data);
  if (!facts.finite) return result;
  const double largest_x = facts.largest_x;
  // The middle pair is pair count / 2 (from 1), as the interactive program takes it; of three
  // pairs the second.
  const std::size_t mid = size == 3 ? 1 : size / 2 - 1;
  const std::size_t file_order[3] = {0, mid, size - 1};
  // In a file sorted by x the pairs of those ranks are the same pairs (ties go in file order).
  const bool sorted = facts.sorted;
  const std::size_t x_order[3] = {sorted ? 0 : facts.first_lowest,
                                  sorted ? mid : IndexOfRank(data.x, mid, facts.x_min, facts.x_max),
                                  sorted ? size - 1 : facts.last_highest};

  LeastSquaresOptions options;
  options.max_iterations = iterations > 0 ? iterations : max_iterations;
  options.test_convergence = iterations == 0;
  double runaway_sign = 0.0;
  options.runaway = [&](const Parameters& p) {
    if (!RunsOff(p, largest_x)) return false;
    runaway_sign = p[2] > 0.0 ? 1.0 : -1.0;
    return true;
  };

  const double x_min = facts.x_min;
  const double x_max = facts.x_max;
  // A minimum replaces the one found so far when its ss is lower, or, at the same ss, when it
  // converged where that one did not.
  const auto better = [&result](const LeastSquaresFit& fit) {
    if (!result.has_minimum) return true;
    const bool converged = fit.end == LeastSquaresEnd::kConverged;
    const bool was_converged = result.fit.end == LeastSquaresEnd::kConverged;
    return fit.ss < result.fit.ss * (1.0 - kSameMinimum) ||
           (converged && !was_converged && fit.ss <= result.fit.ss * (1.0 + kSameMinimum));
  };
  const auto consider = [&](const LeastSquaresFit& fit) {
    if (fit.end == LeastSquaresEnd::kNoMinimum) {
      if (!result.has_minimum &&
          (result.cause == NoMinimumCause::kNone || fit.cause == NoMinimumCause::kRunaway)) {
        result.cause = fit.cause;
        result.x0_direction = runaway_sign;
        result.fit = fit;
      }
      return false;
    }
    if (!better(fit)) return false;
    result.has_minimum = true;
    result.cause = NoMinimumCause::kNone;
    result.fit = fit;
    return true;
  };

  const std::size_t* orders[2] = {file_order, x_order};
  const bool same = std::equal(file_order, file_order + 3, x_order);
  result.two_starts = !same;
  const int starts = same ? 1 : 2;
  bool finite_start[2] = {false, false};
  SampledStart sampled[2];
  double best_sample_ss = -1.0;
  for (int s = 0; s < starts; ++s) {
    const std::size_t* o = orders[s];
    const Parameters start = HartmannThroughThreePoints(data.x[o[0]] * data.x_scale, data.n[o[0]],
                                                        data.x[o[1]] * data.x_scale, data.n[o[1]],
                                                        data.x[o[2]] * data.x_scale, data.n[o[2]]);
    finite_start[s] = Finite(start);
    if (!finite_start[s]) continue;
    sampled[s] = FitOnSample(data, start, options, largest_x);
    if (sampled[s].sample_ss >= 0.0 &&
        (best_sample_ss < 0.0 || sampled[s].sample_ss < best_sample_ss)) {
      best_sample_ss = sampled[s].sample_ss;
    }
  }
  bool first_lost = false;  // the file-order start lost on the sample
  for (int s = 0; s < starts; ++s) {
    if (!finite_start[s]) continue;
    result.started = true;
    if (best_sample_ss >= 0.0 &&
        !(sampled[s].sample_ss >= 0.0 && sampled[s].sample_ss <= kLostOnSample * best_sample_ss)) {
      first_lost = first_lost || s == 0;
      continue;
    }
    runaway_sign = 0.0;
    // The same minimum found from both starts differs in ss by rounding only; the start of
    // the interactive program keeps it then.
    const bool had_minimum = result.has_minimum || first_lost;
    if (consider(FitLeastSquares(HartmannModel(), data, sampled[s].from, options))) {
      result.second_start_won = had_minimum;
    }
  }

  // Start curves that led to no converged minimum, or to one with its pole among the data: the
  // profile over x0 gives one more start.
  const bool pole_inside = result.has_minimum && result.fit.p[2] >= x_min * data.x_scale &&
                           result.fit.p[2] <= x_max * data.x_scale;
  if (x_min < x_max &&
      (!result.has_minimum || result.fit.end != LeastSquaresEnd::kConverged || pole_inside)) {
    const Parameters start = ProfileStart(data, x_min, x_max);
    if (Finite(start)) {
      result.started = true;
      runaway_sign = 0.0;
      if (consider(FitLeastSquares(HartmannModel(), data,
                                   FitOnSample(data, start, options, largest_x).from, options))) {
        result.profile_start_won = true;
        result.second_start_won = false;
      }
    }
  }

  // A fit that did not converge, far off with its pole and no better than the straight line,
  // is on its way to that limit: the formula has no minimum for these data.
  if (result.has_minimum && result.fit.end == LeastSquaresEnd::kNotConverged && iterations == 0) {
    const double centre = (x_min + x_max) / 2.0 * data.x_scale;
    const double width = (x_max - x_min) * data.x_scale;
    const double x0 = result.fit.p[2];
    if (std::fabs(x0 - centre) > 10.0 * width &&
        result.fit.ss >= LineSumOfSquares(data) * (1.0 - kSameMinimum)) {
      result.has_minimum = false;
      result.cause = NoMinimumCause::kRunaway;
      result.x0_direction = x0 > centre ? 1.0 : -1.0;
    }
  }
  return result;
}

}  // namespace hartmann
