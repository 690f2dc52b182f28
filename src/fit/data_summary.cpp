#include "fit/data_summary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "accelerated/parallel_chunks.h"

namespace hartmann {
namespace {

// The doubles are summarised in chunks of this many pairs, on as many cores as there are; the
// chunks' sums are added in file order, so the result does not depend on how many threads
// did the work.
constexpr std::size_t kChunkPairs = std::size_t{1} << 16;

// What a run of pairs gives; the index of the largest residual counts from 0.
struct PartSummary {
  bool any_x = false;
  double x_min = 0.0;
  double x_max = 0.0;
  bool x_has_nan = false;
  double sum = 0.0;
  double largest = -1.0;
  double residual_max = 0.0;
  std::int64_t residual_max_index = -1;
};

// Takes a pair or the summary of the pairs that follow in file order: the first of equal
// extremes stays.
void TakeX(PartSummary& s, double x) {
  if (std::isnan(x)) {
    s.x_has_nan = true;
  } else if (!s.any_x) {
    s.x_min = s.x_max = x;
    s.any_x = true;
  } else {
    if (x < s.x_min) s.x_min = x;
    if (x > s.x_max) s.x_max = x;
  }
}

// A NaN residual is taken once, so that it shows; otherwise the largest magnitude.
void TakeResidual(PartSummary& s, double r, std::int64_t index) {
  if (std::fabs(r) > s.largest || (std::isnan(r) && !std::isnan(s.largest))) {
    s.largest = std::isnan(r) ? NAN : std::fabs(r);
    s.residual_max = r;
    s.residual_max_index = index;
  }
}

template <typename X, typename N>
PartSummary SummarizeRange(X x_of, N n_of, const HartmannValues& parameters, bool residuals,
                           std::int64_t begin, std::int64_t end) {
  PartSummary s;
  for (std::int64_t i = begin; i < end; ++i) {
    const double x = x_of(i);
    TakeX(s, x);
    if (!residuals) continue;
    const double r = n_of(i) - HartmannIndex(parameters, x);
    s.sum += r * r;
    TakeResidual(s, r, i);
  }
  return s;
}

}  // namespace

DataSummary SummarizeData(const ReportPairs& pairs, const HartmannValues& parameters,
                          bool residuals) {
  const std::int64_t count = pairs.Count();
  PartSummary total;
  if (pairs.doubles != nullptr) {
    const ColumnValues x = pairs.doubles->x;
    const ColumnValues n = pairs.doubles->n;
    const auto x_of = [&x](std::int64_t i) { return x[static_cast<std::size_t>(i)]; };
    const auto n_of = [&n](std::int64_t i) { return n[static_cast<std::size_t>(i)]; };
    const std::vector<PartSummary> parts = accelerated::InFixedChunks(
        static_cast<std::size_t>(count), kChunkPairs, [&](accelerated::Chunk chunk) {
          return SummarizeRange(x_of, n_of, parameters, residuals,
                                static_cast<std::int64_t>(chunk.begin),
                                static_cast<std::int64_t>(chunk.end));
        });
    for (const PartSummary& part : parts) {
      if (part.any_x) {
        TakeX(total, part.x_min);
        TakeX(total, part.x_max);
      }
      total.x_has_nan = total.x_has_nan || part.x_has_nan;
      total.sum += part.sum;
      if (part.residual_max_index >= 0) {
        TakeResidual(total, part.residual_max, part.residual_max_index);
      }
    }
  } else {
    // The interactive program's floats are summed in file order, one pair after the other,
    // as the report in float has always given them.
    total = SummarizeRange([&pairs](std::int64_t i) { return pairs.X(i); },
                           [&pairs](std::int64_t i) { return pairs.N(i); }, parameters, residuals,
                           0, count);
  }
  DataSummary s;
  s.x_min = total.x_min;
  s.x_max = total.x_max;
  s.x_has_nan = total.x_has_nan;
  if (residuals) {
    s.residual_rms = std::sqrt(total.sum / static_cast<double>(count));
    if (total.residual_max_index >= 0) {
      s.residual_max = total.residual_max;
      s.residual_max_line = pairs.Line(total.residual_max_index);
    }
  }
  return s;
}

}  // namespace hartmann
