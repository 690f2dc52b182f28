#include "fit/compare_models.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "accelerated/parallel_chunks.h"
#include "fit/compare_starts.h"
#include "fit/fraunhofer_lines.h"
#include "fit/models.h"

namespace hartmann {
namespace {

// Residuals are evaluated in blocks of this many pairs, in order of x, and examined in
// stretches of kStretch pairs, one core each.
constexpr std::size_t kBlock = 512;
constexpr std::size_t kStretch = std::size_t{1} << 16;  // a multiple of kBlock

// The three-point start of Hartmann's formula, used only when the report has no fit of its
// own to give: the curve through the first, the middle and the last pair in order of x.
Parameters HartmannThroughThreePairs(const FitData& data, std::span<const std::size_t> order) {
  const std::size_t count = data.x.size();
  const auto at = [&](std::size_t rank) { return order.empty() ? rank : order[rank]; };
  const std::size_t i1 = at(0), i2 = at(count / 2), i3 = at(count - 1);
  const double x1 = data.x[i1], x2 = data.x[i2], x3 = data.x[i3];
  const double n1 = data.n[i1], n2 = data.n[i2], n3 = data.n[i3];
  // (n - n0)(x - x0) = c for the three pairs: eliminating n0 and c leaves x0 linear.
  const double x0 = (x1 * (n1 - n2) * (x3 - x2) - x3 * (n3 - n2) * (x1 - x2)) /
                    ((n1 - n2) * (x3 - x2) - (n3 - n2) * (x1 - x2));
  const double c = (n1 - n2) * (x1 - x0) * (x2 - x0) / (x2 - x1);
  return Parameters{n2 - c / (x2 - x0), c, x0, 0.0, 0.0, 0.0};
}

// The residuals of one fit over all pairs, in order of x: the sum the models are ranked by,
// the RMS, the largest, and the runs and Durbin–Watson tests. The pairs come in order of x
// (a file in another order is copied so once, as reading it through the permutation for each
// formula costs more than the copy); file_index gives each one's place in the file (empty:
// the same). Fixed stretches of pairs are examined on all cores and joined in order, so the
// results do not depend on the number of cores.
void ExamineResiduals(const FitData& in_x_order, std::span<const std::size_t> file_index,
                      ComparedModel& compared) {
  const FitData& data = in_x_order;
  const std::size_t count = data.x.size();
  const bool weighted = !data.sigma.empty();
  struct Stretch {
    ResidualSums sums;
    double weighted_squares = 0.0;
    double largest = -1.0;  // |r| of the largest residual; -1 while there is none (or NaN)
    double residual_max = 0.0;
    std::int64_t index = 0;
  };
  const std::vector<Stretch> parts =
      accelerated::InFixedChunks(count, kStretch, [&](accelerated::Chunk stretch) {
        Stretch part;
        double x_block[kBlock];
        double fitted[kBlock];
        for (std::size_t first = stretch.begin; first < stretch.end; first += kBlock) {
          const std::size_t size = std::min(kBlock, stretch.end - first);
          for (std::size_t b = 0; b < size; ++b) x_block[b] = data.x[first + b] * compared.x_scale;
          compared.model->evaluate(compared.fit.p, std::span<const double>(x_block, size), fitted,
                                   nullptr);
          for (std::size_t b = 0; b < size; ++b) {
            const std::size_t i = first + b;
            const double r = data.n[i] - fitted[b];
            AddResidual(part.sums, r);
            const double wr = weighted ? r / data.sigma[i] : r;
            part.weighted_squares += wr * wr;
            const double size_of_r = std::fabs(r);
            const auto index = static_cast<std::int64_t>(file_index.empty() ? i : file_index[i]);
            if (size_of_r > part.largest || (size_of_r == part.largest && index < part.index)) {
              part.largest = size_of_r;
              part.residual_max = r;
              part.index = index;
            }
          }
        }
        return part;
      });
  ResidualSums sums;
  double weighted_squares = 0.0;
  double largest = -1.0;
  for (const Stretch& part : parts) {
    JoinResidualSums(sums, part.sums);
    weighted_squares += part.weighted_squares;
    if (part.largest < 0.0) continue;
    if (part.largest > largest ||
        (part.largest == largest && part.index < compared.residual_max_index)) {
      largest = part.largest;
      compared.residual_max = part.residual_max;
      compared.residual_max_index = part.index;
    }
  }
  compared.tests = FinishResidualTests(sums);
  compared.ss = weighted_squares;
  compared.residual_rms = std::sqrt(sums.squares / static_cast<double>(count));
}

// The pairs in order of x (order from OrderOfX, not empty).
PairSample InOrderOfX(const FitData& data, std::span<const std::size_t> order) {
  PairSample sorted;
  sorted.x.resize(order.size());
  sorted.n.resize(order.size());
  sorted.sigma.resize(data.sigma.empty() ? 0 : order.size());
  for (std::size_t r = 0; r < order.size(); ++r) {
    sorted.x[r] = data.x[order[r]];
    sorted.n[r] = data.n[order[r]];
    if (!data.sigma.empty()) sorted.sigma[r] = data.sigma[order[r]];
  }
  return sorted;
}

// n_d, ν_d, n_e, ν_e with their errors. Hartmann's formula takes the lines in the file's unit,
// the others in µm.
void ComputeAbbeNumbers(XUnit unit, ComparedModel& compared) {
  const bool file_unit = compared.model == &HartmannModel();
  const auto index = [&](std::string_view letter) {
    const FraunhoferLine line = *FindFraunhoferLine(letter);
    const double x = file_unit ? LineInUnit(line, unit) : line.micrometres;
    return PropagatedIndex(*compared.model, compared.fit.p, compared.covariance, x);
  };
  compared.has_abbe = true;
  compared.nd = index("d");
  compared.vd = PropagatedAbbeNumber(compared.nd, index("F"), index("C"), compared.covariance);
  compared.ne = index("e");
  compared.ve = PropagatedAbbeNumber(compared.ne, index("F'"), index("C'"), compared.covariance);
}

std::string NoMinimumReason(SearchEnd end) {
  switch (end) {
    case SearchEnd::kNotDetermined:
      return "no minimum: the data do not determine the parameters (singular Jacobian)";
    case SearchEnd::kRunsOff:
      return "no minimum: the parameters run off to a limit (a pole towards infinity)";
    case SearchEnd::kPolesAmongData:
      return "no minimum with the poles outside the data's range of wavelengths";
    case SearchEnd::kPolesMerge:
    case SearchEnd::kNotFinite:
    case SearchEnd::kFound:
      break;
  }
  return "no minimum: the formula has no value at a pair";
}

std::string NotConvergedReason(SearchEnd end) {
  switch (end) {
    case SearchEnd::kRunsOff:
      return "the parameters run off towards a limit (a pole towards infinity): the lowest sum "
             "found there";
    case SearchEnd::kPolesAmongData:
      return "the lowest sum lies with a pole at the edge of the data's range: closer to the data "
             "it would fall further";
    case SearchEnd::kPolesMerge:
      return "two poles run together, their B growing without bound (towards a term in "
             "lambda^2 / (lambda^2 - C)^2): the lowest sum found there";
    case SearchEnd::kNotDetermined:
      return "the data do not determine the parameters (singular Jacobian): the lowest sum "
             "found, without mean errors";
    case SearchEnd::kNotFinite:
    case SearchEnd::kFound:
      break;
  }
  return "not converged within the bound of iterations";
}

// A correlation that reads ±1.000000 at six digits.
constexpr double kFullCorrelation = 1.0 - 5e-7;

void MarkUndetermined(ComparedModel& compared) {
  const std::size_t k = compared.model->k;
  const auto& c = compared.covariance.c;
  for (std::size_t j = 0; j < k; ++j) {
    const double error = compared.errors[j];
    bool undetermined = !std::isfinite(error) || error > std::fabs(compared.fit.p[j]);
    for (std::size_t i = 0; i < k && !undetermined; ++i) {
      if (i == j) continue;
      const double correlation = c[i][j] / std::sqrt(c[i][i] * c[j][j]);
      undetermined = std::fabs(correlation) >= kFullCorrelation;
    }
    compared.undetermined[j] = undetermined;
  }
}

std::string FewerPairsReason(std::size_t k) {
  return "fewer than " + std::to_string(k + 2) + " pairs (AICc needs k + 2)";
}

}  // namespace

double InformationCriterionAicc(double ss, std::int64_t count, std::size_t k, bool weighted) {
  const double n = static_cast<double>(count);
  const double kk = static_cast<double>(k);
  const double fit_term = weighted ? ss : n * std::log(ss / n);
  return fit_term + 2.0 * kk + 2.0 * kk * (kk + 1.0) / (n - kk - 1.0);
}

double InformationCriterionBic(double ss, std::int64_t count, std::size_t k, bool weighted) {
  const double n = static_cast<double>(count);
  const double fit_term = weighted ? ss : n * std::log(ss / n);
  return fit_term + static_cast<double>(k) * std::log(n);
}

ResidualTests TestFitResiduals(const Model& model, const Parameters& p, const FitData& data) {
  ComparedModel compared;
  compared.model = &model;
  compared.fit.p = p;
  compared.x_scale = data.x_scale;
  if (data.x.empty()) return compared.tests;
  const std::vector<std::size_t> order = OrderOfX(data.x);
  if (order.empty()) {
    ExamineResiduals(data, {}, compared);
  } else {
    const PairSample sorted = InOrderOfX(data, order);
    ExamineResiduals(FitData{sorted.x, sorted.n, sorted.sigma, data.x_scale}, order, compared);
  }
  return compared.tests;
}

std::vector<std::size_t> OrderOfX(const ColumnValues& x) {
  // NaN goes last, so that the order is a strict weak one whatever the data.
  const auto before = [](double a, double b) { return std::isnan(b) ? !std::isnan(a) : a < b; };
  const std::size_t size = x.size();
  // Whether x is in order already, over fixed chunks on all cores.
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  struct ChunkFacts {
    bool in_order = true;
    double low = INFINITY;  // of the finite x
    double high = -INFINITY;
  };
  const std::vector<ChunkFacts> facts =
      accelerated::InFixedChunks(size, kChunk, [&](accelerated::Chunk chunk) {
        ChunkFacts f;
        for (std::size_t i = std::max<std::size_t>(chunk.begin, 1); i < chunk.end; ++i) {
          f.in_order = f.in_order && !before(x[i], x[i - 1]);
        }
        for (std::size_t i = chunk.begin; i < chunk.end; ++i) {
          if (std::isfinite(x[i])) {
            f.low = std::min(f.low, x[i]);
            f.high = std::max(f.high, x[i]);
          }
        }
        return f;
      });
  const std::size_t chunks = facts.size();
  bool in_order = true;
  double low = INFINITY;
  double high = -INFINITY;
  for (const ChunkFacts& f : facts) {
    in_order = in_order && f.in_order;
    low = std::min(low, f.low);
    high = std::max(high, f.high);
  }
  if (in_order) return {};
  // Each x beside its place, sorted by both: the order of a stable sort, with the values at
  // hand rather than fetched through the places (much faster on millions of pairs). The pairs
  // are first put into buckets of x in file order (on all cores, each chunk into its own
  // places), then each bucket is sorted on its own: as x and place together are never equal,
  // the order is the one a single sort gives.
  struct Keyed {
    double x;
    std::size_t i;
  };
  const auto keyed_before = [&](const Keyed& a, const Keyed& b) {
    if (before(a.x, b.x)) return true;
    if (before(b.x, a.x)) return false;
    return a.i < b.i;
  };
  std::vector<std::size_t> order(size);
  if (chunks == 1) {
    // A small table is sorted in one on this thread: buckets would only wake the helpers.
    std::vector<Keyed> keyed(size);
    for (std::size_t i = 0; i < size; ++i) keyed[i] = Keyed{x[i], i};
    std::sort(keyed.begin(), keyed.end(), keyed_before);
    for (std::size_t r = 0; r < size; ++r) order[r] = keyed[r].i;
    return order;
  }
  // Buckets of equal width over the finite x; the infinities go to the ends, NaN to a bucket
  // of its own behind them.
  const std::size_t buckets = std::clamp<std::size_t>(size / 256, 1, std::size_t{1} << 12);
  const double width = high > low ? (high - low) / static_cast<double>(buckets) : 1.0;
  const auto bucket_of = [&](double value) -> std::size_t {
    if (std::isnan(value)) return buckets;
    if (!(value > low)) return 0;
    if (!(value < high)) return buckets - 1;
    return std::min(buckets - 1, static_cast<std::size_t>((value - low) / width));
  };
  std::vector<std::size_t> counts(chunks * (buckets + 1), 0);
  accelerated::InFixedChunks(size, kChunk, [&](accelerated::Chunk chunk) {
    std::size_t* const count = counts.data() + chunk.index * (buckets + 1);
    for (std::size_t i = chunk.begin; i < chunk.end; ++i) ++count[bucket_of(x[i])];
  });
  // The first place of each chunk's pairs in each bucket: buckets in order, within a bucket
  // the chunks in file order.
  std::vector<std::size_t> bucket_begin(buckets + 2, 0);
  std::size_t place = 0;
  for (std::size_t b = 0; b <= buckets; ++b) {
    bucket_begin[b] = place;
    for (std::size_t c = 0; c < chunks; ++c) {
      std::size_t& count = counts[c * (buckets + 1) + b];
      const std::size_t here = count;
      count = place;
      place += here;
    }
  }
  bucket_begin[buckets + 1] = place;
  std::vector<Keyed> keyed(size);
  accelerated::InFixedChunks(size, kChunk, [&](accelerated::Chunk chunk) {
    std::size_t* const next = counts.data() + chunk.index * (buckets + 1);
    for (std::size_t i = chunk.begin; i < chunk.end; ++i) {
      keyed[next[bucket_of(x[i])]++] = Keyed{x[i], i};
    }
  });
  // Each bucket on its own, one a chunk.
  accelerated::InFixedChunks(buckets + 1, 1, [&](accelerated::Chunk bucket) {
    const std::size_t k = bucket.index;
    std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(bucket_begin[k]),
              keyed.begin() + static_cast<std::ptrdiff_t>(bucket_begin[k + 1]), keyed_before);
  });
  for (std::size_t r = 0; r < size; ++r) order[r] = keyed[r].i;
  return order;
}

ModelComparison CompareModels(const FitData& data, XUnit unit, const LeastSquaresFit* hartmann,
                              const CompareOptions& options) {
  ModelComparison comparison;
  comparison.weighted = !data.sigma.empty();
  const std::size_t count = data.x.size();
  const std::vector<std::size_t> order = OrderOfX(data.x);
  LeastSquaresOptions fit_options;
  fit_options.max_iterations = options.max_iterations;

  // Hartmann's formula in the file's unit; the others in µm (nm: x_scale 0.001, Å 0.0001).
  const double scale = MicrometresPerUnit(unit);
  const FitData in_file_unit{data.x, data.n, data.sigma, 1.0};
  const FitData in_micrometres{data.x, data.n, data.sigma, scale};
  const SampleLadder ladder = MakeSampleLadder(data, order, options.subsample, scale);
  PairSample sorted;
  if (!order.empty()) sorted = InOrderOfX(data, order);
  const FitData in_x_order =
      order.empty() ? data : FitData{sorted.x, sorted.n, sorted.sigma, data.x_scale};
  ClimbOptions climb;
  climb.first = fit_options;
  for (std::int64_t* stage :
       {&climb.settle_iterations, &climb.upper_iterations, &climb.all_iterations}) {
    *stage = std::min(*stage, options.max_iterations);
  }

  for (const Model& model : DispersionModels()) {
    ComparedModel compared;
    compared.model = &model;
    const bool is_hartmann = &model == &HartmannModel();
    compared.x_scale = is_hartmann ? 1.0 : scale;
    if (count < model.k + 2) {
      compared.skip = FormulaSkipReason::kFewerPairs;
      compared.skipped = FewerPairsReason(model.k);
    } else if (!is_hartmann && unit == XUnit::kUnknown) {
      compared.skip = FormulaSkipReason::kUnitUnknown;
      compared.skipped = "unit of x unknown (give --unit nm or --unit um)";
    } else {
      SearchedFit searched;
      switch (model.kind) {
        case FitKind::kHartmann:
          searched.fit = hartmann != nullptr
                             ? *hartmann
                             : FitLeastSquares(model, in_file_unit,
                                               HartmannThroughThreePairs(data, order), fit_options);
          break;
        case FitKind::kLinear:
          searched.fit = FitLeastSquares(model, in_micrometres, Parameters{}, fit_options);
          break;
        case FitKind::kLinearSquare:
          searched = FitLinearSquare(model, in_micrometres, ladder, climb);
          break;
        case FitKind::kPoles:
          searched = FitPoles(model, in_micrometres, ladder, climb);
          break;
      }
      compared.fit = searched.fit;
      if (compared.fit.end == LeastSquaresEnd::kNoMinimum || !std::isfinite(compared.fit.ss)) {
        if (searched.end == SearchEnd::kFound) {
          searched.end = compared.fit.cause == NoMinimumCause::kSingular ? SearchEnd::kNotDetermined
                         : compared.fit.cause == NoMinimumCause::kRunaway ? SearchEnd::kRunsOff
                                                                          : SearchEnd::kNotFinite;
        }
        compared.skip = FormulaSkipReason::kNoMinimum;
        compared.no_minimum = searched.end;
        compared.skipped = NoMinimumReason(searched.end);
      } else if (compared.fit.end != LeastSquaresEnd::kConverged) {
        compared.no_minimum = searched.end;
        compared.not_converged = NotConvergedReason(searched.end);
      }
      compared.converged = compared.fit.end == LeastSquaresEnd::kConverged;
    }
    if (compared.skipped.empty()) {
      ExamineResiduals(in_x_order, order, compared);
      if (!std::isfinite(compared.ss)) {
        compared.skip = FormulaSkipReason::kResidualsNotFinite;
        compared.skipped = "residuals not finite";
      }
    }
    if (compared.skipped.empty()) {
      const auto n = static_cast<std::int64_t>(count);
      const auto dof = static_cast<double>(n - static_cast<std::int64_t>(model.k));
      // The scale of the covariance from the sum of these residuals, the one the model is
      // judged on.
      LeastSquaresFit judged = compared.fit;
      judged.ss = compared.ss;
      compared.covariance = CovarianceOf(judged, model.k, n, comparison.weighted);
      for (std::size_t j = 0; j < model.k; ++j) {
        compared.errors[j] = std::sqrt(compared.covariance.c[j][j]);
      }
      MarkUndetermined(compared);
      compared.m0 = std::sqrt(compared.ss / dof);
      compared.aicc = InformationCriterionAicc(compared.ss, n, model.k, comparison.weighted);
      compared.bic = InformationCriterionBic(compared.ss, n, model.k, comparison.weighted);
      if (unit != XUnit::kUnknown) ComputeAbbeNumbers(unit, compared);
    }
    comparison.models.push_back(compared);
  }

  // Ranking by AICc; Δ to the lowest and the Akaike weights. A sum of exactly 0 gives an AICc
  // of -∞: such models share the weight, every other has Δ = ∞.
  for (std::size_t m = 0; m < comparison.models.size(); ++m) {
    if (comparison.models[m].skipped.empty()) comparison.ranking.push_back(m);
  }
  std::stable_sort(comparison.ranking.begin(), comparison.ranking.end(),
                   [&](std::size_t a, std::size_t b) {
                     return comparison.models[a].aicc < comparison.models[b].aicc;
                   });
  if (comparison.ranking.empty()) return comparison;
  comparison.best = static_cast<std::ptrdiff_t>(comparison.ranking.front());
  const double lowest = comparison.models[comparison.ranking.front()].aicc;
  double total = 0.0;
  for (const std::size_t m : comparison.ranking) {
    ComparedModel& compared = comparison.models[m];
    compared.delta_aicc = compared.aicc == lowest ? 0.0 : compared.aicc - lowest;
    compared.weight = std::exp(-0.5 * compared.delta_aicc);
    total += compared.weight;
  }
  for (const std::size_t m : comparison.ranking) comparison.models[m].weight /= total;
  return comparison;
}

}  // namespace hartmann
