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

// Two minima whose sums of squares differ by less than this share are the same minimum.
constexpr double kSameMinimum = 1e-9;

bool Finite(const Parameters& p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// The index of the pair of that rank in order of x (ties in file order). Small tables sort a
// list of indices; large ones find the rank's bucket of x first, so that only its pairs need
// a list.
std::size_t IndexOfRank(std::span<const double> x, std::size_t rank) {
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
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    const double low = *lo;
    const double span = *hi - *lo;
    constexpr std::size_t kBuckets = std::size_t{1} << 16;
    const double scale = static_cast<double>(kBuckets) / span;
    const auto bucket = [&](double value) {
      if (!(span > 0.0)) return std::size_t{0};
      const double b = (value - low) * scale;
      return std::min(kBuckets - 1, static_cast<std::size_t>(std::max(0.0, b)));
    };
    std::vector<std::size_t> counts(kBuckets, 0);
    for (const double value : x) ++counts[bucket(value)];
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
// fixed chunks on all cores: each chunk's answers are exact, so their order does not matter.
struct TableFacts {
  bool finite = true;      // no NaN or infinity in x or n
  double largest_x = 0.0;  // the largest |x| (with finite)
  bool sorted = true;      // x does not fall anywhere (with finite)
};

TableFacts FindTableFacts(const FitData& data) {
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  const std::size_t size = data.x.size();
  const std::size_t chunks = (size + kChunk - 1) / kChunk;
  std::vector<TableFacts> parts(chunks);
  accelerated::ForEachChunk(static_cast<std::int64_t>(chunks), [&](std::int64_t c) {
    const std::size_t begin = static_cast<std::size_t>(c) * kChunk;
    const std::size_t end = std::min(size, begin + kChunk);
    TableFacts& part = parts[static_cast<std::size_t>(c)];
    for (std::size_t i = begin; i < end; ++i) {
      part.finite = part.finite && std::isfinite(data.x[i]) && std::isfinite(data.n[i]);
      part.largest_x = std::max(part.largest_x, std::fabs(data.x[i]));
    }
    // Each chunk also looks at the step from its last x to the next chunk's first.
    for (std::size_t i = begin + 1; i < std::min(size, end + 1); ++i) {
      part.sorted = part.sorted && !(data.x[i] < data.x[i - 1]);
    }
  });
  TableFacts facts;
  for (const TableFacts& part : parts) {
    facts.finite = facts.finite && part.finite;
    facts.sorted = facts.sorted && part.sorted;
    facts.largest_x = std::max(facts.largest_x, part.largest_x);
  }
  return facts;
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
  const std::size_t x_order[3] = {sorted ? 0 : IndexOfRank(data.x, 0),
                                  sorted ? mid : IndexOfRank(data.x, mid),
                                  sorted ? size - 1 : IndexOfRank(data.x, size - 1)};

  LeastSquaresOptions options;
  options.max_iterations = iterations > 0 ? iterations : max_iterations;
  options.test_convergence = iterations == 0;
  double runaway_sign = 0.0;
  options.runaway = [&](const Parameters& p) {
    if (!(std::fabs(p[2]) > kRunawayFactor * largest_x)) return false;
    runaway_sign = p[2] > 0.0 ? 1.0 : -1.0;
    return true;
  };

  const std::size_t* orders[2] = {file_order, x_order};
  const bool same = std::equal(file_order, file_order + 3, x_order);
  result.two_starts = !same;
  for (int s = 0; s < (same ? 1 : 2); ++s) {
    const std::size_t* o = orders[s];
    const Parameters start = HartmannThroughThreePoints(data.x[o[0]] * data.x_scale, data.n[o[0]],
                                                        data.x[o[1]] * data.x_scale, data.n[o[1]],
                                                        data.x[o[2]] * data.x_scale, data.n[o[2]]);
    if (!Finite(start)) continue;
    result.started = true;
    runaway_sign = 0.0;
    const LeastSquaresFit fit = FitLeastSquares(HartmannModel(), data, start, options);
    if (fit.end == LeastSquaresEnd::kNoMinimum) {
      if (!result.has_minimum &&
          (result.cause == NoMinimumCause::kNone || fit.cause == NoMinimumCause::kRunaway)) {
        result.cause = fit.cause;
        result.x0_direction = runaway_sign;
        result.fit = fit;
      }
      continue;
    }
    // The same minimum found from both starts differs in ss by rounding only; the start of
    // the interactive program keeps it then.
    if (!result.has_minimum || fit.ss < result.fit.ss * (1.0 - kSameMinimum)) {
      result.second_start_won = result.has_minimum;
      result.has_minimum = true;
      result.cause = NoMinimumCause::kNone;
      result.fit = fit;
    }
  }
  return result;
}

}  // namespace hartmann
