#include "fit/pole_projection.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace hartmann {
namespace {

// A column of the linear part whose share of its length left after the others is below this
// is not determined by the data.
constexpr double kLinearRankTolerance = 1e-12;

// Bounds of θ: see AxisOf.
constexpr double kNearest = 1e-8;
constexpr double kFarthestUltraviolet = 1e8;
constexpr double kFarthestInfrared = 1e10;
// A refined point this close to a bound of θ lies at the edge of the search.
constexpr double kAtBound = 1e-3;
// At most a factor e in a pole's distance from the data a step: a long first step while the
// poles are far from their valley could jump over it onto the plateau of the limits, where
// every step is downhill from the grid's point.
constexpr double kLongestStep = 1.0;
// The Gauss–Newton steps in n for the B of one choice of poles: from the B of n², which lie
// within the rounding of the residuals of the B of n, two or three steps reach them.
constexpr int kStepsInIndex = 8;
// The side of a cell of PolePaths in θ: 2 % in a pole's distance from the data.
constexpr double kPathCell = 0.02;

// Householder QR of a few columns of `count` rows each (column c at column(c)), the
// reflections kept in place so that further columns can be reduced by them: the least squares
// of one choice of poles keeps its digits however small its sum is (a table computed from an
// exact formula fits to the rounding of its numbers).
class ColumnQr {
 public:
  static constexpr std::size_t kMostColumns = 2 * kMostTerms + 1;
  void Resize(std::size_t count, std::size_t columns) {
    count_ = count;
    data_.resize(count * columns);
  }
  double* column(std::size_t c) { return data_.data() + c * count_; }

  // Factors the first `terms` columns and reduces the `extra` columns after them by the same
  // reflections; false when one of the first is not determined.
  bool Factor(std::size_t terms, std::size_t extra) {
    terms_ = terms;
    for (std::size_t j = 0; j < terms; ++j) {
      double* const a = column(j);
      // The rows above j carry R; the rest what the earlier reflections left.
      double length = 0.0;
      double below = 0.0;
      for (std::size_t i = 0; i <= j && i < count_; ++i) length += a[i] * a[i];
      for (std::size_t i = j + 1; i < count_; ++i) {
        const double square = a[i] * a[i];
        length += square;
        below += square;
      }
      const double diagonal = a[j];
      const double norm = std::sqrt(diagonal * diagonal + below);
      if (!(norm > kLinearRankTolerance * std::sqrt(length)) || !std::isfinite(norm)) {
        return false;
      }
      const double beta = diagonal > 0.0 ? -norm : norm;
      a[j] = diagonal - beta;  // the reflection's vector, rows j and below
      scale_[j] = 2.0 / (a[j] * a[j] + below);
      diagonal_[j] = beta;
      Reflect(j, j + 1, terms + extra);
    }
    return true;
  }

  // Qᵀ applied to the columns first to first + n - 1.
  void Reduce(std::size_t first, std::size_t n) {
    for (std::size_t j = 0; j < terms_; ++j) Reflect(j, first, first + n);
  }

  // The solution of R x = the head of a reduced column.
  bool Solve(const double* reduced, double* x) {
    for (std::size_t j = terms_; j-- > 0;) {
      double v = reduced[j];
      for (std::size_t m = j + 1; m < terms_; ++m) v -= R(j, m) * x[m];
      x[j] = v / diagonal_[j];
      if (!std::isfinite(x[j])) return false;
    }
    return true;
  }

  // Σ of the squares of a reduced column below its head: its part the columns cannot take.
  double Tail(const double* reduced) const {
    double sum = 0.0;
    for (std::size_t i = terms_; i < count_; ++i) sum += reduced[i] * reduced[i];
    return sum;
  }
  // The products below the head of the reduced columns first to first + n - 1 with each other
  // (normal, lower triangle and mirrored) and with the reduced column v (with_v).
  void TailProducts(std::size_t first, std::size_t n, const double* v,
                    double (&normal)[kMostTerms][kMostTerms], double (&with_v)[kMostTerms]) {
    static constexpr auto kByCount = []<std::size_t... kCount>(std::index_sequence<kCount...>) {
      return std::array{&ColumnQr::TailProductsOf<kCount>...};
    }
    (std::make_index_sequence<kMostTerms + 1>{});
    (this->*kByCount[n])(first, v, normal, with_v);
  }
  template <std::size_t n>
  void TailProductsOf(std::size_t first, const double* v, double (&normal)[kMostTerms][kMostTerms],
                      double (&with_v)[kMostTerms]) {
    double products[n > 0 ? n : 1][n > 0 ? n : 1] = {};
    double with[n > 0 ? n : 1] = {};
    const double* columns[n > 0 ? n : 1];
    for (std::size_t t = 0; t < n; ++t) columns[t] = column(first + t);
    for (std::size_t i = terms_; i < count_; ++i) {
      for (std::size_t t = 0; t < n; ++t) {
        const double at = columns[t][i];
        with[t] += at * v[i];
        for (std::size_t u = 0; u <= t; ++u) products[t][u] += at * columns[u][i];
      }
    }
    for (std::size_t t = 0; t < n; ++t) {
      with_v[t] = with[t];
      for (std::size_t u = 0; u <= t; ++u) normal[t][u] = normal[u][t] = products[t][u];
    }
  }

 private:
  double R(std::size_t j, std::size_t m) { return column(m)[j]; }
  // Reflection j applied to the columns from to to - 1, in one pass over the rows for their
  // products (the sums run side by side) and one for the update.
  void Reflect(std::size_t j, std::size_t from, std::size_t to) {
    static constexpr auto kByCount = []<std::size_t... kCount>(std::index_sequence<kCount...>) {
      return std::array{&ColumnQr::ReflectColumns<kCount>...};
    }
    (std::make_index_sequence<kMostColumns + 1>{});
    (this->*kByCount[to - from])(j, from);
  }
  template <std::size_t kColumns>
  void ReflectColumns(std::size_t j, std::size_t from) {
    static_assert(kColumns <= kMostColumns);
    if constexpr (kColumns == 0) return;
    const double* const u = data_.data() + j * count_;
    double* v[kColumns > 0 ? kColumns : 1];
    double s[kColumns > 0 ? kColumns : 1] = {};
    for (std::size_t c = 0; c < kColumns; ++c) v[c] = column(from + c);
    for (std::size_t i = j; i < count_; ++i) {
      for (std::size_t c = 0; c < kColumns; ++c) s[c] += u[i] * v[c][i];
    }
    for (std::size_t c = 0; c < kColumns; ++c) {
      const double f = s[c] * scale_[j];
      for (std::size_t i = j; i < count_; ++i) v[c][i] -= f * u[i];
    }
  }

  std::size_t count_ = 0;
  std::size_t terms_ = 0;
  std::vector<double> data_;
  double scale_[kMostTerms] = {};
  double diagonal_[kMostTerms] = {};
};

// What a refinement step needs of a point: the sum, the B, and the normal equations of the
// projected residuals' Jacobian in θ (Kaufman's form) with their right-hand side.
struct Projected {
  PolePoint point;
  double normal[kMostTerms][kMostTerms] = {};
  double gradient[kMostTerms] = {};  // Jᵀ r
};

// The columns: `terms` of the linear part, one right-hand side, `terms` derivatives by θ;
// then the terms' λ² / (λ² - C) unweighted, and the fitted n.
struct Workspace {
  TwinPoles twin;
  ColumnQr qr;
  std::vector<double> ratio;                // terms × count (the twin's λ² / (λ² - C)²)
  double pole[kMostTerms] = {};             // C of each term
  std::vector<double> fitted, residual;     // at the B kept
  std::vector<double> trial_fitted, trial;  // at the B of a Gauss–Newton step
};

// The sum and the B at the poles θ; the workspace keeps what AddJacobian needs of them.
bool Project(const SquarePairs& sq, const PoleAxis* axes, std::size_t terms,
             const std::array<double, kMostTerms>& theta, ProjectedIn in, Workspace& w,
             Projected& out) {
  const std::size_t count = sq.l2.size();
  out.point.theta = theta;
  out.point.ss = std::numeric_limits<double>::infinity();
  w.qr.Resize(count, 2 * terms + 1);
  w.ratio.resize(terms * count);
  for (std::size_t t = 0; t < terms; ++t) {
    if (t == w.twin.twin) continue;
    const double c = w.pole[t] = axes[t].Pole(theta[t]);
    double* const ratio = w.ratio.data() + t * count;
    double* const a = w.qr.column(t);
    for (std::size_t i = 0; i < count; ++i) {
      ratio[i] = sq.l2[i] / (sq.l2[i] - c);
      a[i] = sq.weight[i] * ratio[i];
    }
  }
  if (w.twin.twin < terms) {
    const double* const of = w.ratio.data() + w.twin.of * count;
    double* const ratio = w.ratio.data() + w.twin.twin * count;
    double* const a = w.qr.column(w.twin.twin);
    for (std::size_t i = 0; i < count; ++i) {
      ratio[i] = of[i] * of[i] / sq.l2[i];
      a[i] = sq.weight[i] * ratio[i];
    }
  }
  double* const rhs = w.qr.column(terms);
  for (std::size_t i = 0; i < count; ++i) rhs[i] = sq.weight[i] * sq.y[i];
  if (!w.qr.Factor(terms, 1)) return false;
  double b[kMostTerms];
  if (!w.qr.Solve(rhs, b)) return false;
  double ss = w.qr.Tail(rhs);
  // The f at the B, and n - f (weighted); the sum of the squares.
  const auto index_residuals = [&](const double* at, std::vector<double>& fitted,
                                   std::vector<double>& r) {
    fitted.resize(count);
    r.resize(count);
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
      double n2 = 1.0;
      for (std::size_t t = 0; t < terms; ++t) n2 += at[t] * w.ratio[t * count + i];
      fitted[i] = std::sqrt(n2);
      r[i] = (sq.n[i] - fitted[i]) * sq.inverse_sigma[i];
      sum += r[i] * r[i];
    }
    return sum;
  };
  if (in == ProjectedIn::kIndex) {
    ss = index_residuals(b, w.fitted, w.residual);
    if (!std::isfinite(ss)) return false;
    // The Gauss–Newton steps in n; the triangle of the last one is that of the B kept.
    for (int step = 0;; ++step) {
      for (std::size_t t = 0; t < terms; ++t) {
        double* const a = w.qr.column(t);
        const double* const ratio = w.ratio.data() + t * count;
        for (std::size_t i = 0; i < count; ++i) {
          a[i] = ratio[i] * sq.inverse_sigma[i] * 0.5 / w.fitted[i];
        }
      }
      std::copy(w.residual.begin(), w.residual.end(), rhs);
      if (!w.qr.Factor(terms, 1)) return false;
      double delta[kMostTerms];
      if (!w.qr.Solve(rhs, delta)) return false;
      bool small = true;
      double next[kMostTerms];
      for (std::size_t t = 0; t < terms; ++t) {
        small = small && std::fabs(delta[t]) <= 1e-13 * std::fabs(b[t]);
        next[t] = b[t] + delta[t];
      }
      if (small || step == kStepsInIndex) break;
      const double lower = index_residuals(next, w.trial_fitted, w.trial);
      if (!(lower < ss)) break;
      ss = lower;
      std::copy(next, next + terms, b);
      w.residual.swap(w.trial);
      w.fitted.swap(w.trial_fitted);
    }
  }
  if (!std::isfinite(ss)) return false;
  out.point.ss = ss;
  for (std::size_t t = 0; t < terms; ++t) out.point.b[t] = b[t];
  return true;
}

// The normal equations of the point that Project left in the workspace, and their right-hand
// side: only a trial that is taken needs them.
bool AddJacobian(const SquarePairs& sq, const PoleAxis* axes, std::size_t terms, ProjectedIn in,
                 Workspace& w, Projected& out) {
  const std::size_t count = sq.l2.size();
  const double* const rhs = w.qr.column(terms);
  // ∂r/∂θ of each pole with the B held: -(weight) B λ² / (λ² - C)² dC/dθ, in n² the
  // weight w, in n 1 / (2 f s); dC/dθ = C - edge.
  const auto weight = [&](std::size_t i) {
    return in == ProjectedIn::kSquares ? sq.weight[i] : sq.inverse_sigma[i] * 0.5 / w.fitted[i];
  };
  for (std::size_t t = 0; t < terms; ++t) {
    double* const d = w.qr.column(terms + 1 + t);
    if (t == w.twin.twin) {
      std::fill_n(d, count, 0.0);
      continue;
    }
    const double* const ratio = w.ratio.data() + t * count;
    const double along = out.point.b[t] * (w.pole[t] - axes[t].edge);
    for (std::size_t i = 0; i < count; ++i) {
      d[i] = -weight(i) * along * ratio[i] * ratio[i] / sq.l2[i];
    }
    if (t == w.twin.of && w.twin.twin < terms) {
      // The twin's D λ² / (λ² - C)² moves with this pole too: ∂/∂C = 2 D λ² / (λ² - C)³.
      const double twin_along = out.point.b[w.twin.twin] * (w.pole[t] - axes[t].edge);
      for (std::size_t i = 0; i < count; ++i) {
        const double inverse = ratio[i] / sq.l2[i];  // 1 / (λ² - C)
        d[i] -= weight(i) * twin_along * 2.0 * ratio[i] * inverse * inverse;
      }
    }
  }
  w.qr.Reduce(terms + 1, terms);
  w.qr.TailProducts(terms + 1, terms, rhs, out.normal, out.gradient);
  for (std::size_t t = 0; t < terms; ++t) {
    if (!std::isfinite(out.gradient[t])) return false;
  }
  return true;
}

// What the linear model promises a step s of the poles: |r|² - |r + J s|² = -(2 gᵀs + sᵀAs).
double Promise(const Projected& at, std::size_t terms, const double* step) {
  double promise = 0.0;
  for (std::size_t t = 0; t < terms; ++t) {
    double a_step = 0.0;
    for (std::size_t u = 0; u < terms; ++u) a_step += at.normal[t][u] * step[u];
    promise -= step[t] * (2.0 * at.gradient[t] + a_step);
  }
  return promise;
}

void MarkBounds(const PoleAxis* axes, std::size_t terms, PolePoint& point) {
  point.at_near = point.at_far = false;
  for (std::size_t t = 0; t < terms; ++t) {
    point.at_near = point.at_near || point.theta[t] - axes[t].low < kAtBound;
    point.at_far = point.at_far || axes[t].high - point.theta[t] < kAtBound;
  }
}

// (A + λ diag A) δ = -g on the coordinates in `free` (the others 0), by Gaussian elimination
// (A is at most 3 × 3 and positive semidefinite).
bool DampedSolve(const Projected& at, std::size_t terms, const bool* free, double lambda,
                 double* delta) {
  std::size_t index[kMostTerms];
  std::size_t m = 0;
  for (std::size_t t = 0; t < terms; ++t) {
    delta[t] = 0.0;
    if (free[t]) index[m++] = t;
  }
  double a[kMostTerms][kMostTerms + 1];
  for (std::size_t r = 0; r < m; ++r) {
    for (std::size_t s = 0; s < m; ++s) a[r][s] = at.normal[index[r]][index[s]];
    a[r][r] += lambda * at.normal[index[r]][index[r]] + 1e-300;
    a[r][m] = -at.gradient[index[r]];
  }
  for (std::size_t r = 0; r < m; ++r) {
    if (!(a[r][r] > 0.0)) return false;
    for (std::size_t s = r + 1; s < m; ++s) {
      const double f = a[s][r] / a[r][r];
      for (std::size_t v = r; v <= m; ++v) a[s][v] -= f * a[r][v];
    }
  }
  for (std::size_t r = m; r-- > 0;) {
    double v = a[r][m];
    for (std::size_t s = r + 1; s < m; ++s) v -= a[r][s] * delta[index[s]];
    delta[index[r]] = v / a[r][r];
    if (!std::isfinite(delta[index[r]])) return false;
  }
  return true;
}

}  // namespace

double PoleAxis::Pole(double theta) const {
  return infrared ? edge + std::exp(theta) : edge - std::exp(theta);
}

PoleAxis AxisOf(const SquarePairs& sq, bool infrared) {
  PoleAxis axis;
  axis.infrared = infrared;
  axis.edge = infrared ? sq.highest : sq.lowest;
  axis.low = std::log(axis.edge * kNearest);
  axis.high = std::log(axis.edge * (infrared ? kFarthestInfrared : kFarthestUltraviolet));
  return axis;
}

SquarePairs SquaresOf(const FitData& data) {
  SquarePairs sq;
  const std::size_t count = data.x.size();
  sq.l2.resize(count);
  sq.n.resize(count);
  sq.y.resize(count);
  sq.inverse_sigma.resize(count);
  sq.weight.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double l = data.x[i] * data.x_scale;
    const double n = data.n[i];
    sq.l2[i] = l * l;
    sq.n[i] = n;
    sq.y[i] = n * n - 1.0;
    sq.inverse_sigma[i] = 1.0 / (data.sigma.empty() ? 1.0 : data.sigma[i]);
    sq.weight[i] = sq.inverse_sigma[i] / (2.0 * n);
    if (std::isfinite(sq.l2[i])) {
      sq.lowest = std::min(sq.lowest, sq.l2[i]);
      sq.highest = std::max(sq.highest, sq.l2[i]);
    }
  }
  return sq;
}

PolePoint ProjectPoles(const SquarePairs& sq, const PoleAxis* axes, std::size_t terms,
                       ProjectedIn in, PolePoint point) {
  Workspace w;
  Projected at;
  if (!Project(sq, axes, terms, point.theta, in, w, at)) {
    point.ss = std::numeric_limits<double>::infinity();
    return point;
  }
  MarkBounds(axes, terms, at.point);
  return at.point;
}

bool PolePaths::Joins(const PolePoint& point, std::size_t terms) {
  // The cell: each θ in steps of kPathCell, in 21 bits.
  std::uint64_t key = 1;
  for (std::size_t t = 0; t < terms; ++t) {
    const double step = std::floor(point.theta[t] / kPathCell);
    if (!(std::fabs(step) < 1e6)) return false;
    key = key << 21 | static_cast<std::uint64_t>(static_cast<std::int64_t>(step) + (1 << 20));
  }
  if (cells_.empty()) cells_.resize(kSlots);
  std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 54) % kSlots;
  for (;; slot = (slot + 1) % kSlots) {
    Cell& cell = cells_[slot];
    if (cell.key == key) {
      if (cell.ss <= point.ss) return true;
      cell.ss = point.ss;
      return false;
    }
    if (cell.key == 0) {
      // A full table records no more (the refinements then run to their ends).
      if (4 * (used_ + 1) > 3 * kSlots) return false;
      cell.key = key;
      cell.ss = point.ss;
      ++used_;
      return false;
    }
  }
}

PolePoint RefinePoles(const SquarePairs& sq, const PoleAxis* axes, std::size_t terms,
                      PoleMask moving_poles, ProjectedIn in, PolePoint start, double tolerance,
                      std::int64_t most_steps, TwinPoles twin, PolePaths* paths) {
  // The poles that may move; a refinement step holds, besides, any at a bound that its step
  // would take out.
  bool allowed[kMostTerms] = {};
  for (std::size_t t = 0; t < terms; ++t) {
    allowed[t] = (moving_poles >> t & 1U) != 0 && t != twin.twin;
  }
  // (kept on the thread from one refinement to the next: its columns are as many as the pairs)
  thread_local Workspace w;
  w.twin = twin;
  Projected here;
  if (!Project(sq, axes, terms, start.theta, in, w, here) ||
      !AddJacobian(sq, axes, terms, in, w, here)) {
    start.ss = std::numeric_limits<double>::infinity();
    return start;
  }
  double lambda = 1e-3;
  double raise = 2.0;
  int running_steps = 0;
  here.point.steps = 0;
  here.point.out_of_steps = false;
  here.point.joined = false;
  const auto joins = [&] {
    here.point.joined = paths != nullptr && paths->Joins(here.point, terms);
    return here.point.joined;
  };
  if (joins()) return here.point;
  for (std::int64_t iteration = 0;; ++iteration) {
    if (iteration >= most_steps) {
      here.point.out_of_steps = true;
      break;
    }
    // Where even the full Gauss–Newton step promises no more than the tolerance, no damped
    // step can do better, and the refinement is done without trying one (a climb of the
    // damping to its end would cost a dozen evaluations).
    {
      double delta[kMostTerms] = {};
      if (DampedSolve(here, terms, allowed, 0.0, delta) &&
          Promise(here, terms, delta) <= tolerance * here.point.ss) {
        break;
      }
    }
    bool improved = false;
    bool moved = false;
    while (lambda < 1e10) {
      // A pole at a bound whose step would take it out stays there; the others move.
      bool free[kMostTerms];
      std::copy(allowed, allowed + kMostTerms, free);
      double delta[kMostTerms] = {};
      bool solved = false;
      for (std::size_t round = 0; round <= terms; ++round) {
        solved = DampedSolve(here, terms, free, lambda, delta);
        if (!solved) break;
        bool held = false;
        for (std::size_t t = 0; t < terms; ++t) {
          const double theta = here.point.theta[t];
          if (free[t] && ((delta[t] < 0.0 && theta <= axes[t].low) ||
                          (delta[t] > 0.0 && theta >= axes[t].high))) {
            free[t] = false;
            held = true;
          }
        }
        if (!held) break;
      }
      std::array<double, kMostTerms> next = here.point.theta;
      moved = false;
      std::size_t longest_at = 0;
      bool shortened = false;
      if (solved) {
        double longest = 0.0;
        for (std::size_t t = 0; t < terms; ++t) {
          if (std::fabs(delta[t]) > longest) {
            longest = std::fabs(delta[t]);
            longest_at = t;
          }
        }
        shortened = longest > kLongestStep;
        const double shorten = shortened ? kLongestStep / longest : 1.0;
        for (std::size_t t = 0; t < terms; ++t) {
          next[t] = std::clamp(here.point.theta[t] + shorten * delta[t], axes[t].low, axes[t].high);
          moved = moved || next[t] != here.point.theta[t];
        }
      }
      if (solved && !moved) break;
      Projected trial;
      const bool usable = solved && Project(sq, axes, terms, next, in, w, trial);
      if (usable && trial.point.ss < here.point.ss && AddJacobian(sq, axes, terms, in, w, trial)) {
        // The damping follows how well the linear model foretold the decrease (Nielsen's rule).
        double step[kMostTerms] = {};
        for (std::size_t t = 0; t < terms; ++t) step[t] = next[t] - here.point.theta[t];
        const double promise = Promise(here, terms, step);
        const double gain = promise > 0.0 ? (here.point.ss - trial.point.ss) / promise : 0.0;
        const double factor = 2.0 * gain - 1.0;
        lambda = std::max(lambda * std::max(1.0 / 3.0, 1.0 - factor * factor * factor), 1e-12);
        raise = 2.0;
        const bool small = here.point.ss - trial.point.ss <= tolerance * here.point.ss;
        trial.point.steps = here.point.steps + 1;
        // A pole whose steps keep running away at the longest step allowed goes towards the
        // straight-line limit of its term: tried at the far bound at once.
        const bool running = shortened && next[longest_at] > here.point.theta[longest_at];
        running_steps = running ? running_steps + 1 : 0;
        here = trial;
        improved = !small;
        if (running_steps >= 3) {
          running_steps = 0;
          std::array<double, kMostTerms> far = here.point.theta;
          far[longest_at] = axes[longest_at].high;
          Projected there;
          if (Project(sq, axes, terms, far, in, w, there) && there.point.ss < here.point.ss &&
              AddJacobian(sq, axes, terms, in, w, there)) {
            there.point.steps = here.point.steps + 1;
            here = there;
          }
        }
        if (joins()) return here.point;
        break;
      }
      lambda *= raise;
      raise *= 2.0;
    }
    if (!improved || !moved) break;
  }
  if (twin.twin < terms) here.point.theta[twin.twin] = here.point.theta[twin.of];
  MarkBounds(axes, terms, here.point);
  return here.point;
}

}  // namespace hartmann
