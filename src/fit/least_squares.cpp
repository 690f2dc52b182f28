#include "fit/least_squares.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "accelerated/parallel_chunks.h"

namespace hartmann {
namespace {

// The pairs are taken in blocks of rows, each block folded into the triangle at once by
// Householder reflections: as exact as QR on the whole Jacobian, with one square root a
// column and block instead of one a row. The file is cut into chunks of a fixed size whose
// triangles are folded together in file order, so the result does not depend on how many
// threads did the work.
constexpr std::size_t kBlockRows = 128;
constexpr std::size_t kChunkRows = std::size_t{1} << 15;
constexpr std::size_t kColumns = kMostParameters + 1;  // the Jacobian and the residuals
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// A parameter's last full step must be at most this much of its mean error.
constexpr double kStepTolerance = 1e-6;
// A column of R whose diagonal is below this share of its length is not determined.
constexpr double kRankTolerance = 1e-14;

// Neumaier's compensated sum, so that a sum of 10^7 squares keeps its digits.
struct CompensatedSum {
  double sum = 0.0;
  double carry = 0.0;
  void Add(double value) {
    const double t = sum + value;
    carry += std::fabs(sum) >= std::fabs(value) ? (sum - t) + value : (value - t) + sum;
    sum = t;
  }
  double Value() const { return sum + carry; }
};

// R of the QR factors of the weighted Jacobian (upper triangle, k × k) and Qᵀ times the
// weighted residuals (column k): the least-squares problem of one linearisation.
struct Triangle {
  double a[kMostParameters][kColumns] = {};
};

struct Evaluation {
  Triangle r;
  double ss = 0.0;        // Σ w r²
  double rounding = 0.0;  // how far rounding alone may move ss
  bool finite = true;
};

// Σ a[i] b[i] in four sums, each over every fourth i, added up at the end: the additions of a
// block do not wait one for the other, and their order is fixed by count alone.
double Dot(const double* a, const double* b, std::size_t count) {
  double s[4] = {};
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    s[0] += a[i] * b[i];
    s[1] += a[i + 1] * b[i + 1];
    s[2] += a[i + 2] * b[i + 2];
    s[3] += a[i + 3] * b[i + 3];
  }
  for (; i < count; ++i) s[i % 4] += a[i] * b[i];
  return (s[0] + s[1]) + (s[2] + s[3]);
}

// Fold for a block of the file's rows held column by column (column c from columns + c *
// kBlockRows), so that each sum and each update runs along one column. Column j is left as
// it was, not set to 0: the block is done with after the fold.
void FoldColumns(Triangle& top, double* columns, std::size_t count, std::size_t k) {
  for (std::size_t j = 0; j < k; ++j) {
    const double* const cj = columns + j * kBlockRows;
    const double below = Dot(cj, cj, count);
    if (below == 0.0) continue;
    const double diagonal = top.a[j][j];
    const double norm = std::sqrt(diagonal * diagonal + below);
    const double beta = diagonal > 0.0 ? -norm : norm;
    const double v0 = diagonal - beta;
    const double scale = 2.0 / (v0 * v0 + below);
    for (std::size_t c = j + 1; c <= k; ++c) {
      double* const cc = columns + c * kBlockRows;
      const double s = v0 * top.a[j][c] + Dot(cj, cc, count);
      const double f = s * scale;
      top.a[j][c] -= f * v0;
      for (std::size_t i = 0; i < count; ++i) cc[i] -= f * cj[i];
    }
    top.a[j][j] = beta;
  }
}

// Fold for a few rows held row by row (k + 1 values each, kColumns apart: another triangle's
// rows, or the rows of the damping), through a block of columns.
void FoldRows(Triangle& top, const double* rows, std::size_t count, std::size_t k) {
  double columns[kColumns * kBlockRows];
  for (std::size_t c = 0; c <= k; ++c) {
    for (std::size_t i = 0; i < count; ++i) columns[c * kBlockRows + i] = rows[i * kColumns + c];
  }
  FoldColumns(top, columns, count, k);
}

Evaluation EvaluateChunk(const Model& model, const FitData& data, const Parameters& p,
                         std::size_t begin, std::size_t end, bool jacobian) {
  const std::size_t k = model.k;
  const bool weighted = !data.sigma.empty();
  Evaluation e;
  CompensatedSum ss;
  double rounding = 0.0;
  double x[kBlockRows];
  double n[kBlockRows];
  double gradient[kBlockRows * kMostParameters];
  double rows[kBlockRows * kColumns];
  for (std::size_t b = begin; b < end; b += kBlockRows) {
    const std::size_t count = std::min(kBlockRows, end - b);
    data.x.Copy(b, count, x);
    for (std::size_t i = 0; i < count; ++i) x[i] *= data.x_scale;
    model.evaluate(p, std::span<const double>(x, count), n, jacobian ? gradient : nullptr);
    // The residuals go into the block's last column; their squares are summed as a column
    // (four partial sums) and the block's sum added to the compensated sum, so that the loop
    // over the rows has no chain from one row to the next.
    double* const residuals = rows + k * kBlockRows;
    double block_rounding[4] = {};
    for (std::size_t i = 0; i < count; ++i) {
      const double w = weighted ? 1.0 / data.sigma[b + i] : 1.0;
      const double measured = data.n[b + i];
      const double r = (measured - n[i]) * w;
      residuals[i] = r;
      block_rounding[i % 4] += std::fabs(r) * std::fabs(measured * w);
      if (!jacobian) continue;
      for (std::size_t c = 0; c < k; ++c) rows[c * kBlockRows + i] = gradient[i * k + c] * w;
    }
    ss.Add(Dot(residuals, residuals, count));
    rounding += (block_rounding[0] + block_rounding[1]) + (block_rounding[2] + block_rounding[3]);
    if (jacobian) FoldColumns(e.r, rows, count, k);
  }
  e.ss = ss.Value();
  e.rounding = 8.0 * kEpsilon * rounding;
  e.finite = std::isfinite(e.ss);
  for (std::size_t j = 0; j < k && e.finite; ++j) {
    for (std::size_t c = j; c <= k; ++c) e.finite = e.finite && std::isfinite(e.r.a[j][c]);
  }
  return e;
}

Evaluation Evaluate(const Model& model, const FitData& data, const Parameters& p, bool jacobian) {
  const std::size_t size = data.x.size();
  if (size <= kChunkRows) return EvaluateChunk(model, data, p, 0, size, jacobian);
  const std::vector<Evaluation> parts =
      accelerated::InFixedChunks(size, kChunkRows, [&](accelerated::Chunk chunk) {
        return EvaluateChunk(model, data, p, chunk.begin, chunk.end, jacobian);
      });
  Evaluation total = parts[0];
  CompensatedSum ss;
  ss.Add(parts[0].ss);
  for (std::size_t c = 1; c < parts.size(); ++c) {
    if (jacobian) FoldRows(total.r, &parts[c].r.a[0][0], model.k, model.k);
    ss.Add(parts[c].ss);
    total.rounding += parts[c].rounding;
    total.finite = total.finite && parts[c].finite;
  }
  total.ss = ss.Value();
  total.finite = total.finite && std::isfinite(total.ss);
  return total;
}

// The length of each column of R: the square root of the diagonal of JᵀWJ.
void ColumnLengths(const Triangle& t, std::size_t k, double* length) {
  for (std::size_t j = 0; j < k; ++j) {
    double sum = 0.0;
    for (std::size_t i = 0; i <= j; ++i) sum += t.a[i][j] * t.a[i][j];
    length[j] = std::sqrt(sum);
  }
}

bool FullRank(const Triangle& t, std::size_t k) {
  double length[kMostParameters];
  ColumnLengths(t, k, length);
  for (std::size_t j = 0; j < k; ++j) {
    if (!(std::fabs(t.a[j][j]) > kRankTolerance * length[j])) return false;
  }
  return true;
}

// R δ = Qᵀr by back substitution.
void Solve(const Triangle& t, std::size_t k, double* delta) {
  for (std::size_t j = k; j-- > 0;) {
    double s = t.a[j][k];
    for (std::size_t c = j + 1; c < k; ++c) s -= t.a[j][c] * delta[c];
    delta[j] = s / t.a[j][j];
  }
}

// The step that minimises |R δ - Qᵀr|² + λ |D δ|², D the column lengths (Marquardt's scaling).
void DampedStep(const Triangle& t, std::size_t k, double lambda, double* delta) {
  double length[kMostParameters];
  ColumnLengths(t, k, length);
  Triangle s = t;
  double rows[kMostParameters * kColumns] = {};
  for (std::size_t j = 0; j < k; ++j) rows[j * kColumns + j] = std::sqrt(lambda) * length[j];
  FoldRows(s, rows, k, k);
  Solve(s, k, delta);
}

// (RᵀR)⁻¹ = R⁻¹ R⁻ᵀ.
void Inverse(const Triangle& t, std::size_t k,
             double (&inverse)[kMostParameters][kMostParameters]) {
  double u[kMostParameters][kMostParameters] = {};
  for (std::size_t j = 0; j < k; ++j) {
    u[j][j] = 1.0 / t.a[j][j];
    for (std::size_t i = j; i-- > 0;) {
      double s = 0.0;
      for (std::size_t c = i + 1; c <= j; ++c) s += t.a[i][c] * u[c][j];
      u[i][j] = -s / t.a[i][i];
    }
  }
  for (std::size_t i = 0; i < k; ++i) {
    for (std::size_t j = 0; j < k; ++j) {
      double s = 0.0;
      for (std::size_t c = std::max(i, j); c < k; ++c) s += u[i][c] * u[j][c];
      inverse[i][j] = s;
    }
  }
}

// Every parameter's full step is at most kStepTolerance of its mean error (of its magnitude
// when there is no error estimate).
bool StepIsSmall(const Evaluation& e, const Parameters& p, const double* delta, std::size_t k,
                 std::size_t size) {
  double inverse[kMostParameters][kMostParameters];
  Inverse(e.r, k, inverse);
  const double s2 = size > k ? e.ss / static_cast<double>(size - k) : 0.0;
  for (std::size_t j = 0; j < k; ++j) {
    const double error = std::sqrt(s2 * inverse[j][j]);
    const double scale = error > 0.0 ? error : std::fabs(p[j]);
    if (!(std::fabs(delta[j]) <= kStepTolerance * scale)) return false;
  }
  // The parameters of a formula are often correlated to 0.99999 and more; a step small
  // against each mean error alone can then still be long along the narrow valley, and ss
  // still falls by more than its last digits. |R δ| is the step in units of the joint error
  // ellipsoid times m0: the bound is the one that uncorrelated parameters meet with the test
  // above.
  if (s2 > 0.0) {
    double along = 0.0;
    for (std::size_t j = 0; j < k; ++j) along += e.r.a[j][k] * e.r.a[j][k];
    if (!(along <= static_cast<double>(k) * kStepTolerance * kStepTolerance * s2)) return false;
  }
  return true;
}

LeastSquaresFit Finish(LeastSquaresFit fit, const Evaluation& e, std::size_t k,
                       LeastSquaresEnd end) {
  fit.end = end;
  fit.ss = e.ss;
  Inverse(e.r, k, fit.inverse);
  return fit;
}

LeastSquaresFit NoMinimum(LeastSquaresFit fit, NoMinimumCause cause) {
  fit.end = LeastSquaresEnd::kNoMinimum;
  fit.cause = cause;
  return fit;
}

}  // namespace

double SumOfSquares(const Model& model, const FitData& data, const Parameters& p) {
  return Evaluate(model, data, p, false).ss;
}

LeastSquaresFit FitLeastSquares(const Model& model, const FitData& data, const Parameters& start,
                                const LeastSquaresOptions& options) {
  const std::size_t k = model.k;
  const std::size_t size = data.x.size();
  LeastSquaresFit fit;
  fit.p = start;
  for (std::size_t j = k; j < kMostParameters; ++j) fit.p[j] = 0.0;
  Evaluation e = Evaluate(model, data, fit.p, true);
  if (!e.finite) return NoMinimum(fit, NoMinimumCause::kNotFinite);
  if (!FullRank(e.r, k)) return NoMinimum(fit, NoMinimumCause::kSingular);

  double delta[kMostParameters] = {};
  if (model.linear) {
    // One solve is the minimum; the triangle at the solution is the same, only ss is new.
    Solve(e.r, k, delta);
    for (std::size_t j = 0; j < k; ++j) fit.p[j] += delta[j];
    e = Evaluate(model, data, fit.p, true);
    fit.iterations = 1;
    if (!e.finite) return NoMinimum(fit, NoMinimumCause::kNotFinite);
    return Finish(fit, e, k, LeastSquaresEnd::kConverged);
  }

  double lambda = 0.0;
  bool level_step = false;       // the last step taken lowered ss only within its rounding
  bool full_step_tried = false;  // a damped step was level, so the full step was tried here
  // A trial's sum is no higher than the current one but for the rounding of both.
  const auto level = [&e](const Evaluation& trial) {
    return trial.ss <= e.ss + e.rounding + trial.rounding;
  };
  while (true) {
    Solve(e.r, k, delta);
    if (options.test_convergence && StepIsSmall(e, fit.p, delta, k, size)) {
      return Finish(fit, e, k, LeastSquaresEnd::kConverged);
    }
    if (fit.iterations >= options.max_iterations) {
      return Finish(fit, e, k, LeastSquaresEnd::kNotConverged);
    }
    // One iteration is one step taken; the trials it rejects on the way are bounded by the
    // damping, which ends the fit once it passes 1e12.
    bool taken = false;
    while (!taken) {
      double step[kMostParameters] = {};
      if (lambda == 0.0) {
        std::copy(delta, delta + k, step);
      } else {
        DampedStep(e.r, k, lambda, step);
      }
      Parameters next = fit.p;
      for (std::size_t j = 0; j < k; ++j) next[j] += step[j];
      // While the damping is on, trials are often rejected, and their sum alone says so: the
      // triangle, most of an evaluation's work, is built only for a step that may be taken
      // (the sum is the same either way).
      Evaluation trial = Evaluate(model, data, next, lambda == 0.0);
      if (lambda != 0.0 && trial.finite && level(trial)) {
        trial = Evaluate(model, data, next, true);
      }
      const bool usable = trial.finite && FullRank(trial.r, k);
      if (usable && trial.ss < e.ss) {
        taken = true;
        level_step = false;
        lambda = lambda < 1e-9 ? 0.0 : lambda / 10.0;
      } else if (usable && lambda == 0.0 && level(trial)) {
        // A full step that changes ss by no more than rounding: the minimum is reached to the
        // digits the sum has. Taken once, so that the step after it can say so.
        if (level_step && options.test_convergence) {
          return Finish(fit, e, k, LeastSquaresEnd::kConverged);
        }
        taken = true;
        level_step = true;
      } else if (usable && lambda > 0.0 && !full_step_tried && level(trial)) {
        // A damped step that changes ss by no more than rounding: the fit is at its minimum
        // with damping left over from the way there. More damping would only shorten the
        // steps until the fit gave up there as not converged; the full step decides instead.
        lambda = 0.0;
        full_step_tried = true;
        continue;
      } else {
        lambda = lambda == 0.0 ? 1e-4 : lambda * 10.0;
        if (lambda > 1e12) return Finish(fit, e, k, LeastSquaresEnd::kNotConverged);
        continue;
      }
      fit.p = next;
      e = trial;
      ++fit.iterations;
      full_step_tried = false;
      if (options.runaway && options.runaway(fit.p)) {
        return NoMinimum(Finish(fit, e, k, LeastSquaresEnd::kNoMinimum), NoMinimumCause::kRunaway);
      }
    }
  }
}

}  // namespace hartmann
