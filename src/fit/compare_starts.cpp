#include "fit/compare_starts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace hartmann {
namespace {

bool Usable(const LeastSquaresFit& fit) {
  return fit.end != LeastSquaresEnd::kNoMinimum && std::isfinite(fit.ss);
}

// Linear least squares of up to kMostParameters unknowns, one row at a time: each row is
// folded into an upper triangle by Givens rotations, and what is left of its right-hand side
// is its residual, so that the sum of squares keeps its digits however small it is (a table
// computed from an exact formula fits to the rounding of its numbers).
class RowSolver {
 public:
  explicit RowSolver(std::size_t k) : k_(k) {}

  void Add(const double* row, double y) {
    double v[kMostParameters + 1];
    for (std::size_t j = 0; j < k_; ++j) {
      v[j] = row[j];
      length_[j] += row[j] * row[j];
    }
    v[k_] = y;
    for (std::size_t j = 0; j < k_; ++j) {
      if (v[j] == 0.0) continue;
      double* r = r_[j];
      if (r[j] == 0.0) {
        for (std::size_t m = j; m <= k_; ++m) r[m] = v[m];
        return;
      }
      const double h = std::sqrt(r[j] * r[j] + v[j] * v[j]);
      const double c = r[j] / h;
      const double s = v[j] / h;
      for (std::size_t m = j; m <= k_; ++m) {
        const double a = r[m];
        const double b = v[m];
        r[m] = c * a + s * b;
        v[m] = c * b - s * a;
      }
    }
    ss_ += v[k_] * v[k_];
  }

  // The solution; false when a column is not determined (its part of R below `tolerance` of
  // its length) or the solution is not finite.
  bool Solve(double* x, double tolerance) const {
    for (std::size_t j = k_; j-- > 0;) {
      if (!(std::fabs(r_[j][j]) > tolerance * std::sqrt(length_[j]))) return false;
      double v = r_[j][k_];
      for (std::size_t m = j + 1; m < k_; ++m) v -= r_[j][m] * x[m];
      x[j] = v / r_[j][j];
      if (!std::isfinite(x[j])) return false;
    }
    return true;
  }

  double ss() const { return ss_; }

 private:
  std::size_t k_;
  double r_[kMostParameters][kMostParameters + 1] = {};
  double length_[kMostParameters] = {};
  double ss_ = 0.0;
};

// The pairs as the linear part sees them: λ², n² - 1, and the weight of each row, 1 / (2 n s)
// (1 / (2 n) without uncertainties): n² - f² is about 2 n (n - f), so the sum in n² weighs
// the pairs nearly as the sum in n does.
struct SquarePairs {
  std::vector<double> l2, y, weight;
  double lowest = std::numeric_limits<double>::infinity();  // the smallest λ² of the data
  double highest = 0.0;                                     // the largest
};

SquarePairs SquaresOf(const FitData& data) {
  SquarePairs sq;
  const std::size_t count = data.x.size();
  sq.l2.resize(count);
  sq.y.resize(count);
  sq.weight.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double l = data.x[i] * data.x_scale;
    const double n = data.n[i];
    sq.l2[i] = l * l;
    sq.y[i] = n * n - 1.0;
    sq.weight[i] = 1.0 / (2.0 * n * (data.sigma.empty() ? 1.0 : data.sigma[i]));
    if (std::isfinite(sq.l2[i])) {
      sq.lowest = std::min(sq.lowest, sq.l2[i]);
      sq.highest = std::max(sq.highest, sq.l2[i]);
    }
  }
  return sq;
}

// A column of the linear part whose share of its length left after the others is below this
// is not determined by the data.
constexpr double kLinearRankTolerance = 1e-12;

// For poles fixed at c, the B of the terms from the weighted least squares of n² - 1 (linear
// in B), and its sum of squares; infinity where the B are not determined.
double ProjectedSum(const SquarePairs& sq, const double* c, std::size_t terms, double* b) {
  RowSolver solver(terms);
  double row[kMostTerms];
  for (std::size_t i = 0; i < sq.l2.size(); ++i) {
    for (std::size_t t = 0; t < terms; ++t) row[t] = sq.weight[i] * (sq.l2[i] / (sq.l2[i] - c[t]));
    solver.Add(row, sq.weight[i] * sq.y[i]);
  }
  if (!solver.Solve(b, kLinearRankTolerance)) return std::numeric_limits<double>::infinity();
  const double ss = solver.ss();
  return std::isfinite(ss) ? ss : std::numeric_limits<double>::infinity();
}

// The weighted residuals of n² - 1 at the poles c with their best B.
bool ProjectedResiduals(const SquarePairs& sq, const double* c, std::size_t terms, double* r) {
  double b[kMostTerms];
  if (!std::isfinite(ProjectedSum(sq, c, terms, b))) return false;
  for (std::size_t i = 0; i < sq.l2.size(); ++i) {
    double f = 0.0;
    for (std::size_t t = 0; t < terms; ++t) f += b[t] * (sq.l2[i] / (sq.l2[i] - c[t]));
    r[i] = sq.weight[i] * (sq.y[i] - f);
    if (!std::isfinite(r[i])) return false;
  }
  return true;
}

// A pole is searched in the logarithm of its distance from the data's range: below the
// smallest λ² (ultraviolet, C = λ²min - e^θ, down to C = 0 and below) or beyond the largest
// (infrared, C = λ²max + e^θ). No θ puts a pole among the data.
struct PoleAxis {
  bool infrared = false;
  double edge = 0.0;
  double low = 0.0;  // the bounds of θ
  double high = 0.0;
  double Pole(double theta) const {
    return infrared ? edge + std::exp(theta) : edge - std::exp(theta);
  }
};

// The grid's poles: in the ultraviolet evenly in log C from 10⁻⁴ of the smallest λ² (where a
// term is all but a constant) to 0.95 of it, in the infrared evenly in the log of the distance
// from the largest λ², from 1 % of it to 1000 times it. The sum of squares depends on the
// main ultraviolet pole so steeply that a coarser grid hides the valleys of the others.
constexpr std::size_t kUltravioletGrid = 28;
constexpr std::size_t kInfraredGrid = 20;
double UltravioletShare(std::size_t g) {
  return std::pow(10.0, -4.0 + 3.98 * static_cast<double>(g) / (kUltravioletGrid - 1));
}
double InfraredMultiple(std::size_t g) {
  return 1.0 + std::pow(10.0, -2.0 + 5.0 * static_cast<double>(g) / (kInfraredGrid - 1));
}
// How far θ may go: from a pole at 10⁻⁸ of the edge's λ² next to the data to 10⁸ (ultraviolet,
// C far below 0) or 10¹⁰ (infrared) times it away; out there a term is the straight line in
// λ² that its limit is, to the digits of the sum.
constexpr double kNearest = 1e-8;
constexpr double kFarthestUltraviolet = 1e8;
constexpr double kFarthestInfrared = 1e10;
// A refined point this close to a bound of θ lies at the edge of the search: the sum falls on
// towards a limit, and a fit in n from there would only crawl after it.
constexpr double kAtBound = 1e-3;
// The steps a fit in n takes from a point at the edge: enough to settle B and C there.
constexpr std::int64_t kEdgeIterations = 30;

constexpr double kLongestStep = 1.0;

// One point of the search over the poles: θ of each term, the sum of squares in n², the B.
struct PolePoint {
  std::array<double, kMostTerms> theta{};
  double ss = std::numeric_limits<double>::infinity();
};

// The grid's poles and what the linear part needs of them, computed once for every layout:
// each grid pole's column of the weighted terms, and the products of the columns with each
// other and with n² - 1 (the normal equations of any choice of poles from the grid).
struct PoleGrid {
  std::vector<double> theta_uv, theta_ir;  // θ of the ultraviolet axis, then the infrared one
  std::size_t size = 0;                    // all of them
  std::vector<double> gram;                // size × size
  std::vector<double> with_y;              // size
  double yy = 0.0;
};

PoleGrid MakePoleGrid(const SquarePairs& sq) {
  PoleGrid grid;
  std::vector<double> poles;
  for (std::size_t g = 0; g < kUltravioletGrid; ++g) {
    const double share = UltravioletShare(g);
    grid.theta_uv.push_back(std::log(sq.lowest * (1.0 - share)));
    poles.push_back(sq.lowest * share);
  }
  for (std::size_t g = 0; g < kInfraredGrid; ++g) {
    const double multiple = InfraredMultiple(g);
    grid.theta_ir.push_back(std::log(sq.highest * (multiple - 1.0)));
    poles.push_back(sq.highest * multiple);
  }
  const std::size_t size = poles.size();
  const std::size_t count = sq.l2.size();
  grid.size = size;
  std::vector<double> columns(size * count);
  for (std::size_t g = 0; g < size; ++g) {
    for (std::size_t i = 0; i < count; ++i) {
      columns[g * count + i] = sq.weight[i] * (sq.l2[i] / (sq.l2[i] - poles[g]));
    }
  }
  grid.gram.assign(size * size, 0.0);
  grid.with_y.assign(size, 0.0);
  for (std::size_t g = 0; g < size; ++g) {
    const double* a = &columns[g * count];
    for (std::size_t h = g; h < size; ++h) {
      const double* b = &columns[h * count];
      double sum = 0.0;
      for (std::size_t i = 0; i < count; ++i) sum += a[i] * b[i];
      grid.gram[g * size + h] = sum;
      grid.gram[h * size + g] = sum;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) sum += a[i] * sq.weight[i] * sq.y[i];
    grid.with_y[g] = sum;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const double wy = sq.weight[i] * sq.y[i];
    grid.yy += wy * wy;
  }
  return grid;
}

// The projected sum of the grid poles `at` from the normal equations (Cholesky): accurate
// enough to rank the grid's points, which is all it is used for.
double GridSum(const PoleGrid& grid, const std::size_t* at, std::size_t terms) {
  double l[kMostTerms][kMostTerms] = {};
  double z[kMostTerms];
  for (std::size_t t = 0; t < terms; ++t) {
    for (std::size_t u = 0; u <= t; ++u) {
      double v = grid.gram[at[t] * grid.size + at[u]];
      for (std::size_t m = 0; m < u; ++m) v -= l[t][m] * l[u][m];
      if (u == t) {
        if (!(v > 1e-12 * grid.gram[at[t] * grid.size + at[t]])) {
          return std::numeric_limits<double>::infinity();
        }
        l[t][t] = std::sqrt(v);
      } else {
        l[t][u] = v / l[u][u];
      }
    }
    double v = grid.with_y[at[t]];
    for (std::size_t m = 0; m < t; ++m) v -= l[t][m] * z[m];
    z[t] = v / l[t][t];
  }
  double ss = grid.yy;
  for (std::size_t t = 0; t < terms; ++t) ss -= z[t] * z[t];
  return std::max(ss, 0.0);
}

// The grid's points of a layout of `infrared` poles beyond the data (the ultraviolet terms
// first, each group's poles in increasing order, as the terms are interchangeable) that are
// lower than every neighbour (one pole one step along its axis): the best `keep` of these
// valleys, lowest sum first.
std::vector<PolePoint> SearchGrid(const PoleGrid& grid, std::size_t terms, std::size_t infrared,
                                  std::size_t keep) {
  if (terms == 0 || terms > kMostTerms || infrared > terms) return {};
  const std::size_t ultraviolet = terms - infrared;
  const std::size_t uv = grid.theta_uv.size();
  const std::size_t ir = grid.theta_ir.size();
  std::array<std::size_t, kMostTerms> extent{};
  for (std::size_t t = 0; t < terms; ++t) extent[t] = t < ultraviolet ? uv : ir;
  // Every index combination in a dense table (the invalid ones infinite), so that the
  // neighbours of a point are at hand.
  std::size_t cells = 1;
  for (std::size_t t = 0; t < terms; ++t) cells *= extent[t];
  std::vector<double> sums(cells, std::numeric_limits<double>::infinity());
  std::array<std::size_t, kMostTerms> index{};
  const auto cell_of = [&](const std::array<std::size_t, kMostTerms>& at) {
    std::size_t cell = 0;
    for (std::size_t t = 0; t < terms; ++t) cell = cell * extent[t] + at[t];
    return cell;
  };
  const auto walk = [&](const auto& self, std::size_t t, std::size_t from) -> void {
    if (t == terms) {
      std::size_t at[kMostTerms];
      for (std::size_t u = 0; u < terms; ++u) at[u] = u < ultraviolet ? index[u] : uv + index[u];
      sums[cell_of(index)] = GridSum(grid, at, terms);
      return;
    }
    if (t >= kMostTerms) return;
    for (std::size_t i = (t == 0 || t == ultraviolet) ? 0 : from; i < extent[t]; ++i) {
      index[t] = i;
      self(self, t + 1, i + 1);
    }
  };
  walk(walk, 0, 0);
  std::vector<PolePoint> best;
  for (std::size_t cell = 0; cell < cells; ++cell) {
    const double here = sums[cell];
    if (!(here < std::numeric_limits<double>::infinity())) continue;
    std::size_t rest = cell;
    for (std::size_t t = terms; t-- > 0;) {
      index[t] = rest % extent[t];
      rest /= extent[t];
    }
    bool lowest = true;
    for (std::size_t t = 0; t < terms && lowest; ++t) {
      for (const int step : {-1, 1}) {
        if ((step < 0 && index[t] == 0) || (step > 0 && index[t] + 1 == extent[t])) continue;
        std::array<std::size_t, kMostTerms> next = index;
        next[t] = step < 0 ? next[t] - 1 : next[t] + 1;
        if (sums[cell_of(next)] < here) lowest = false;
      }
    }
    if (!lowest) continue;
    PolePoint point;
    point.ss = here;
    for (std::size_t t = 0; t < terms; ++t) {
      point.theta[t] = t < ultraviolet ? grid.theta_uv[index[t]] : grid.theta_ir[index[t]];
    }
    const auto at =
        std::upper_bound(best.begin(), best.end(), point,
                         [](const PolePoint& a, const PolePoint& b) { return a.ss < b.ss; });
    best.insert(at, point);
    if (best.size() > keep) best.pop_back();
  }
  return best;
}

// Levenberg–Marquardt on the projected residuals in θ (variable projection: the B follow the
// poles exactly), θ held within its bounds; the Jacobian by forward differences, as θ has at
// most three entries.
PolePoint RefineInSquares(const SquarePairs& sq, const PoleAxis* axes, std::size_t terms,
                          std::size_t moving, PolePoint point) {
  const std::size_t count = sq.l2.size();
  std::vector<double> r(count), shifted(count), jacobian(count * terms);
  const auto residuals = [&](const std::array<double, kMostTerms>& theta, double* out) {
    double c[kMostTerms];
    for (std::size_t t = 0; t < terms; ++t) c[t] = axes[t].Pole(theta[t]);
    return ProjectedResiduals(sq, c, terms, out);
  };
  if (!residuals(point.theta, r.data())) return point;
  double ss = 0.0;
  for (const double v : r) ss += v * v;
  point.ss = ss;
  double lambda = 1e-3;
  for (int iteration = 0; iteration < 100; ++iteration) {
    for (std::size_t t = 0; t < moving; ++t) {
      std::array<double, kMostTerms> theta = point.theta;
      const double h = 1e-7 * std::max(1.0, std::fabs(theta[t]));
      theta[t] += h;
      if (!residuals(theta, shifted.data())) return point;
      for (std::size_t i = 0; i < count; ++i) jacobian[i * moving + t] = (shifted[i] - r[i]) / h;
    }
    double a[kMostTerms][kMostTerms] = {};
    double g[kMostTerms] = {};
    for (std::size_t i = 0; i < count; ++i) {
      const double* row = &jacobian[i * moving];
      for (std::size_t t = 0; t < moving; ++t) {
        g[t] += row[t] * r[i];
        for (std::size_t u = 0; u < moving; ++u) a[t][u] += row[t] * row[u];
      }
    }
    bool improved = false;
    while (lambda < 1e12) {
      // (A + λ diag A) δ = -g by Gaussian elimination (A is at most 3 × 3 and positive).
      double m[kMostTerms][kMostTerms + 1];
      for (std::size_t t = 0; t < moving; ++t) {
        for (std::size_t u = 0; u < moving; ++u) m[t][u] = a[t][u];
        m[t][t] += lambda * a[t][t] + 1e-300;
        m[t][moving] = -g[t];
      }
      bool solved = true;
      for (std::size_t t = 0; t < moving && solved; ++t) {
        if (!(m[t][t] > 0.0)) {
          solved = false;
          break;
        }
        for (std::size_t u = t + 1; u < moving; ++u) {
          const double f = m[u][t] / m[t][t];
          for (std::size_t v = t; v <= moving; ++v) m[u][v] -= f * m[t][v];
        }
      }
      std::array<double, kMostTerms> next = point.theta;
      if (solved) {
        double delta[kMostTerms];
        for (std::size_t t = moving; t-- > 0;) {
          double v = m[t][moving];
          for (std::size_t u = t + 1; u < moving; ++u) v -= m[t][u] * delta[u];
          delta[t] = v / m[t][t];
        }
        // At most a factor e in a pole's distance from the data a step: a long first step
        // while the poles are far from their valley could jump over it onto the plateau of
        // the limits, where every step is downhill from the grid's point.
        double longest = 0.0;
        for (std::size_t t = 0; t < moving; ++t) longest = std::max(longest, std::fabs(delta[t]));
        const double shorten = longest > kLongestStep ? kLongestStep / longest : 1.0;
        for (std::size_t t = 0; t < moving; ++t) {
          next[t] = std::clamp(point.theta[t] + shorten * delta[t], axes[t].low, axes[t].high);
        }
      }
      double trial = std::numeric_limits<double>::infinity();
      if (solved && residuals(next, shifted.data())) {
        trial = 0.0;
        for (const double v : shifted) trial += v * v;
      }
      if (trial < ss) {
        const bool small = ss - trial <= 1e-10 * ss;
        point.theta = next;
        point.ss = trial;
        ss = trial;
        r.swap(shifted);
        lambda = std::max(lambda / 10.0, 1e-9);
        improved = !small;
        break;
      }
      lambda *= 10.0;
    }
    if (!improved) break;
  }
  return point;
}

// The terms of a formula of poles are interchangeable; ordered by C the result is one and the
// same however a start labelled them. The inverse's rows and columns move with them.
void OrderTermsByC(const PoleLayout& layout, LeastSquaresFit& fit) {
  std::array<std::size_t, kMostTerms> order{};
  for (std::size_t t = 0; t < layout.terms; ++t) order[t] = t;
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(layout.terms),
            [&](std::size_t a, std::size_t b) { return fit.p[layout.c[a]] < fit.p[layout.c[b]]; });
  // from[j]: the old index of the parameter that comes to stand at j.
  std::array<std::size_t, kMostParameters> from{};
  for (std::size_t j = 0; j < kMostParameters; ++j) from[j] = j;
  for (std::size_t t = 0; t < layout.terms; ++t) {
    from[layout.b[t]] = layout.b[order[t]];
    from[layout.c[t]] = layout.c[order[t]];
  }
  const LeastSquaresFit old = fit;
  for (std::size_t i = 0; i < kMostParameters; ++i) {
    fit.p[i] = old.p[from[i]];
    for (std::size_t j = 0; j < kMostParameters; ++j) {
      fit.inverse[i][j] = old.inverse[from[i]][from[j]];
    }
  }
}

// A fit started again from where it ended, for as long as that lowers the sum by more than a
// millionth: in the flat valleys of the Sellmeier sums a fit may stop where the steps have
// become small against the large mean errors there, and a fresh start of the damping takes
// it further down.
constexpr int kMostRestarts = 1;
LeastSquaresFit Restarted(const Model& model, const FitData& data, LeastSquaresFit fit,
                          const LeastSquaresOptions& options) {
  for (int round = 0; round < kMostRestarts && Usable(fit); ++round) {
    const LeastSquaresFit again = FitLeastSquares(model, data, fit.p, options);
    if (!Usable(again) || !(again.ss < fit.ss * (1.0 - 1e-6))) {
      return LowerFit(fit, again);
    }
    fit = again;
  }
  return fit;
}

// The ladder ends at rungs of this many pairs: their steps cost little, and the few steps left
// on all pairs take a fit the rest of the way (rungs above it lower the sum of a flat valley
// by less than they cost).
constexpr std::size_t kLargestRung = 20000;

FitData Rung(const SampleLadder& ladder, std::size_t r) {
  const PairSample& s = ladder.rungs[r];
  return FitData{s.x, s.n, s.sigma, ladder.x_scale};
}

// Where the starts run: the smallest rung, or all pairs when there is none.
FitData FirstRung(const SampleLadder& ladder, const FitData& all) {
  return ladder.rungs.empty() ? all : Rung(ladder, 0);
}

// A fit taken up the ladder from rung `from` to the rungs of at most `most` pairs. A rung
// where the fit loses its minimum keeps the fit from below.
LeastSquaresFit ClimbRungs(const Model& model, const SampleLadder& ladder, LeastSquaresFit fit,
                           std::size_t from, std::size_t most, std::int64_t iterations,
                           const ClimbOptions& options) {
  LeastSquaresOptions upper = options.first;
  upper.max_iterations = iterations;
  for (std::size_t r = from; r < ladder.rungs.size() && Usable(fit); ++r) {
    if (ladder.rungs[r].x.size() > most) break;
    const LeastSquaresFit next = FitLeastSquares(model, Rung(ladder, r), fit.p, upper);
    if (Usable(next)) fit = next;
  }
  return fit;
}

// Up to this many pairs the last steps on all pairs go on to the minimum; above it a few
// steps take the fit of the largest rung close enough.
constexpr std::size_t kFittedThrough = 2000;

// The last steps, on all pairs.
LeastSquaresFit OnAllPairs(const Model& model, const SampleLadder& ladder, const FitData& all,
                           const LeastSquaresFit& fit, const ClimbOptions& options) {
  if (ladder.rungs.empty() || !Usable(fit)) return fit;
  LeastSquaresOptions last = options.first;
  if (all.x.size() <= kFittedThrough) {
    // Restarted compares sums, so it starts from a fit of all pairs, not of a rung.
    return Restarted(model, all, FitLeastSquares(model, all, fit.p, last), last);
  }
  last.max_iterations = options.all_iterations;
  return LowerFit(LeastSquaresFit{}, FitLeastSquares(model, all, fit.p, last));
}

// The best of the smallest rung's fits, each restarted there and climbed to the top rung; the
// lowest of them there (all on the same pairs, so their sums compare) goes on to all pairs.
LeastSquaresFit Polish(const Model& model, const SampleLadder& ladder, const FitData& all,
                       const std::vector<LeastSquaresFit>& candidates,
                       const ClimbOptions& options) {
  LeastSquaresFit best;
  const FitData first = FirstRung(ladder, all);
  for (const LeastSquaresFit& candidate : candidates) {
    LeastSquaresOptions settle = options.first;
    // Without a ladder the smallest rung is all pairs: the fit settles to its minimum there.
    if (!ladder.rungs.empty()) settle.max_iterations = options.settle_iterations;
    const LeastSquaresFit settled = Restarted(model, first, candidate, settle);
    best = LowerFit(best, ClimbRungs(model, ladder, settled, 1, kLargestRung,
                                     options.upper_iterations, options));
  }
  return OnAllPairs(model, ladder, all, best, options);
}

// A pole of the fit lies within the data's range of λ² (or is not a number).
bool PoleAmongData(const Model& model, const SquarePairs& sq, const Parameters& p) {
  for (std::size_t t = 0; t < model.poles.terms; ++t) {
    const double c = p[model.poles.c[t]];
    if (!(c < sq.lowest || c > sq.highest)) return true;
  }
  return false;
}

// Beyond this size a parameter of a formula in µm has run off: a term whose B and C grow
// together tends to the straight line -B/C λ² of its limit, which is no minimum.
constexpr double kRunaway = 1e15;

bool RunsOff(const Parameters& p) {
  for (const double v : p) {
    if (!(std::fabs(v) < kRunaway)) return true;
  }
  return false;
}

// How many points of each layout's grid are refined in n², and how many of the refined ones
// are fitted in n.
constexpr std::size_t kRefinedOfEachLayout = 4;
constexpr std::size_t kFittedInN = 4;
// The sum in n² weighs the pairs as the sum in n does, so their minima rank alike: a refined
// point whose sum is more than this many times the best one's is not fitted in n.
constexpr double kWithinBest = 10.0;

}  // namespace

PairSample EvenSample(const FitData& data, std::span<const std::size_t> order, std::size_t most) {
  PairSample sample;
  const std::size_t count = data.x.size();
  const std::size_t taken = std::min(count, most);
  sample.x.reserve(taken);
  sample.n.reserve(taken);
  for (std::size_t s = 0; s < taken; ++s) {
    // Evenly spaced from the first to the last pair in order of x, both ends included.
    const std::size_t rank = taken == 1 ? 0 : s * (count - 1) / (taken - 1);
    const std::size_t i = order.empty() ? rank : order[rank];
    sample.x.push_back(data.x[i]);
    sample.n.push_back(data.n[i]);
    if (!data.sigma.empty()) sample.sigma.push_back(data.sigma[i]);
  }
  return sample;
}

SampleLadder MakeSampleLadder(const FitData& data, std::span<const std::size_t> order,
                              std::size_t smallest, double x_scale) {
  SampleLadder ladder;
  ladder.x_scale = x_scale;
  for (std::size_t size = smallest; size < data.x.size() && size <= kLargestRung; size *= 10) {
    ladder.rungs.push_back(EvenSample(data, order, size));
  }
  return ladder;
}

const LeastSquaresFit& LowerFit(const LeastSquaresFit& a, const LeastSquaresFit& b) {
  if (!Usable(b)) return a;
  if (!Usable(a)) return b;
  return b.ss < a.ss ? b : a;
}

SearchedFit FitLinearSquare(const Model& model, const FitData& all, const SampleLadder& ladder,
                            const ClimbOptions& options) {
  const FitData first = FirstRung(ladder, all);
  const SquarePairs sq = SquaresOf(first);
  RowSolver solver(model.k);
  double terms[kMostParameters];
  for (std::size_t i = 0; i < sq.l2.size(); ++i) {
    const double l = first.x[i] * first.x_scale;
    model.square_terms(l, terms);
    for (std::size_t j = 0; j < model.k; ++j) terms[j] *= sq.weight[i];
    solver.Add(terms, sq.weight[i] * (sq.y[i] + 1.0));
  }
  SearchedFit searched;
  Parameters start{};
  if (!solver.Solve(start.data(), kLinearRankTolerance)) {
    searched.end = SearchEnd::kNotDetermined;
    return searched;
  }
  const LeastSquaresFit fit = FitLeastSquares(model, first, start, options.first);
  if (!Usable(fit)) {
    searched.fit = fit;
    searched.end =
        fit.cause == NoMinimumCause::kSingular ? SearchEnd::kNotDetermined : SearchEnd::kNotFinite;
    return searched;
  }
  const LeastSquaresFit shared =
      ClimbRungs(model, ladder, fit, 1, kLargestRung, options.upper_iterations, options);
  searched.fit = OnAllPairs(model, ladder, all, shared, options);
  if (!Usable(searched.fit)) searched.end = SearchEnd::kNotFinite;
  return searched;
}

SearchedFit FitPoles(const Model& model, const FitData& all, const SampleLadder& ladder,
                     const ClimbOptions& climb_options) {
  const PoleLayout& layout = model.poles;
  const std::size_t terms = layout.terms;
  const FitData first = FirstRung(ladder, all);
  const SquarePairs sq = SquaresOf(first);
  SearchedFit searched;
  if (!(sq.lowest > 0.0 && sq.highest >= sq.lowest && std::isfinite(sq.highest))) {
    searched.end = SearchEnd::kNotFinite;
    return searched;
  }
  // The search over the poles in n², each layout on its own grid; each refined point becomes
  // the formula's parameters, with the B that fit its poles best.
  struct Start {
    double ss;
    Parameters p;
    bool at_edge;
  };
  std::vector<Start> starts;
  const PoleGrid grid = MakePoleGrid(sq);
  for (std::size_t l = 0; l < layout.layouts; ++l) {
    const std::size_t infrared = layout.infrared[l];
    std::array<PoleAxis, kMostTerms> axes{};
    for (std::size_t t = 0; t < terms; ++t) {
      PoleAxis& axis = axes[t];
      axis.infrared = t >= terms - infrared;
      axis.edge = axis.infrared ? sq.highest : sq.lowest;
      axis.low = std::log(axis.edge * kNearest);
      axis.high = std::log(axis.edge * (axis.infrared ? kFarthestInfrared : kFarthestUltraviolet));
    }
    for (const PolePoint& point : SearchGrid(grid, terms, infrared, kRefinedOfEachLayout)) {
      // The ultraviolet poles first, the infrared ones held: the sum depends on the main
      // ultraviolet pole so steeply that, with it off its valley, the others' first steps
      // would go where it drives them; then all poles together.
      const PolePoint settled = RefineInSquares(sq, axes.data(), terms, terms - infrared, point);
      const PolePoint better = RefineInSquares(sq, axes.data(), terms, terms, settled);
      double c[kMostTerms];
      double b[kMostTerms];
      for (std::size_t t = 0; t < terms; ++t) c[t] = axes[t].Pole(better.theta[t]);
      if (!std::isfinite(ProjectedSum(sq, c, terms, b))) continue;
      Start start{better.ss, Parameters{}, false};
      for (std::size_t t = 0; t < terms; ++t) {
        start.at_edge = start.at_edge || better.theta[t] - axes[t].low < kAtBound ||
                        axes[t].high - better.theta[t] < kAtBound;
      }
      for (std::size_t t = 0; t < terms; ++t) {
        start.p[layout.b[t]] = b[t];
        start.p[layout.c[t]] = c[t];
      }
      starts.push_back(start);
    }
  }
  std::stable_sort(starts.begin(), starts.end(),
                   [](const Start& a, const Start& b) { return a.ss < b.ss; });
  // Refined points of one valley come out alike: the fits in n start from distinct ones.
  std::vector<Start> chosen;
  for (const Start& start : starts) {
    if (chosen.size() == kFittedInN || !(start.ss <= kWithinBest * starts.front().ss)) break;
    bool again = false;
    for (const Start& other : chosen) {
      bool same = true;
      for (std::size_t j = 0; j < model.k; ++j) {
        same = same && std::fabs(other.p[j] - start.p[j]) <= 1e-6 * std::fabs(other.p[j]);
      }
      again = again || same;
    }
    if (!again) chosen.push_back(start);
  }

  // Least squares in n from each, no pole ever among the data.
  ClimbOptions climb = climb_options;
  const auto runaway = climb.first.runaway;
  climb.first.runaway = [&model, &sq, runaway](const Parameters& p) {
    return RunsOff(p) || PoleAmongData(model, sq, p) || (runaway && runaway(p));
  };
  LeastSquaresOptions settle = climb.first;
  if (!ladder.rungs.empty()) settle.max_iterations = climb.settle_iterations;
  ClimbOptions edge_climb = climb;
  edge_climb.first.max_iterations = std::min(edge_climb.first.max_iterations, kEdgeIterations);
  edge_climb.settle_iterations = std::min(edge_climb.settle_iterations, kEdgeIterations);
  LeastSquaresOptions edge_settle = settle;
  edge_settle.max_iterations = std::min(edge_settle.max_iterations, kEdgeIterations);
  std::vector<LeastSquaresFit> candidates, edge_candidates;
  SearchEnd why = SearchEnd::kNotDetermined;
  for (const Start& start : chosen) {
    const Parameters& p = start.p;
    LeastSquaresFit fit = FitLeastSquares(model, first, p, start.at_edge ? edge_settle : settle);
    std::vector<LeastSquaresFit>& kept = start.at_edge ? edge_candidates : candidates;
    if (Usable(fit)) {
      kept.push_back(fit);
      if (start.at_edge && fit.end != LeastSquaresEnd::kConverged) why = SearchEnd::kRunsOff;
      continue;
    }
    if (fit.cause == NoMinimumCause::kRunaway && !PoleAmongData(model, sq, fit.p) &&
        std::isfinite(fit.ss)) {
      // Its parameters ran off towards a limit: the lowest sum lies there, beyond any finite
      // minimum. The point where the fit stopped is the best there is, and says so.
      fit.end = LeastSquaresEnd::kNotConverged;
      kept.push_back(fit);
      why = SearchEnd::kRunsOff;
      continue;
    }
    if (fit.cause == NoMinimumCause::kRunaway) {
      // The fit in n took a pole among the data; its start, the minimum in n² outside them,
      // stands in for it.
      LeastSquaresOptions here = settle;
      here.max_iterations = 0;
      const LeastSquaresFit at_start = FitLeastSquares(model, first, p, here);
      if (Usable(at_start)) kept.push_back(at_start);
      why = SearchEnd::kPolesAmongData;
    } else if (fit.cause == NoMinimumCause::kNotFinite && why == SearchEnd::kNotDetermined) {
      why = SearchEnd::kNotFinite;
    }
  }
  searched.fit = LowerFit(Polish(model, ladder, all, candidates, climb),
                          Polish(model, ladder, all, edge_candidates, edge_climb));
  for (const LeastSquaresFit& fit : edge_candidates) candidates.push_back(fit);
  if (!Usable(searched.fit) && !candidates.empty()) {
    // The climb lost them all: the lowest candidate, on all pairs as it stands.
    LeastSquaresFit lowest;
    for (const LeastSquaresFit& fit : candidates) lowest = LowerFit(lowest, fit);
    LeastSquaresOptions here = settle;
    here.max_iterations = 0;
    searched.fit = FitLeastSquares(model, all, lowest.p, here);
  }
  if (Usable(searched.fit) && !PoleAmongData(model, sq, searched.fit.p) && !ladder.rungs.empty() &&
      all.x.size() <= kFittedThrough) {
    // The search ran on a sample, whose valleys may run a little apart from those of all
    // pairs: the poles refined once more in n² on all pairs, and fitted in n from there.
    const SquarePairs every = SquaresOf(all);
    std::array<PoleAxis, kMostTerms> axes{};
    PolePoint point;
    for (std::size_t t = 0; t < terms; ++t) {
      const double c = searched.fit.p[layout.c[t]];
      PoleAxis& axis = axes[t];
      axis.infrared = c > every.highest;
      axis.edge = axis.infrared ? every.highest : every.lowest;
      axis.low = std::log(axis.edge * kNearest);
      axis.high = std::log(axis.edge * (axis.infrared ? kFarthestInfrared : kFarthestUltraviolet));
      point.theta[t] = std::clamp(std::log(std::fabs(c - axis.edge)), axis.low, axis.high);
    }
    const PolePoint better = RefineInSquares(every, axes.data(), terms, terms, point);
    double c[kMostTerms] = {};
    double b[kMostTerms] = {};
    for (std::size_t t = 0; t < terms; ++t) c[t] = axes[t].Pole(better.theta[t]);
    if (std::isfinite(ProjectedSum(every, c, terms, b))) {
      Parameters p{};
      for (std::size_t t = 0; t < terms; ++t) {
        p[layout.b[t]] = b[t];
        p[layout.c[t]] = c[t];
      }
      const LeastSquaresFit again = FitLeastSquares(model, all, p, climb.first);
      if (Usable(again) && !PoleAmongData(model, sq, again.p)) {
        searched.fit = LowerFit(searched.fit, again);
      }
    }
  }
  if (Usable(searched.fit) && !PoleAmongData(model, sq, searched.fit.p)) {
    OrderTermsByC(layout, searched.fit);
    // A fit that did not converge says why, as far as the search can tell.
    if (searched.fit.end != LeastSquaresEnd::kConverged &&
        (why == SearchEnd::kRunsOff || why == SearchEnd::kPolesAmongData)) {
      searched.end = why;
    }
    return searched;
  }
  searched.fit = LeastSquaresFit{};
  searched.end = why == SearchEnd::kRunsOff ? SearchEnd::kNotFinite : why;
  return searched;
}

}  // namespace hartmann
