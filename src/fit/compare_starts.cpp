#include "fit/compare_starts.h"

#include "fit/pole_projection.h"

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

// A column of the linear part whose share of its length left after the others is below this
// is not determined by the data.
constexpr double kLinearRankTolerance = 1e-12;

// The grid's poles: in the ultraviolet evenly in log C from 10⁻⁴ of the smallest λ² (where a
// term is all but a constant) to 0.95 of it, in the infrared evenly in the log of the distance
// from the largest λ², from 1 % of it to 1000 times it. The sum of squares depends on the
// main ultraviolet pole so steeply that a coarser grid hides the valleys of the others. Each
// axis has one more pole close to the data's edge (kEdgeShare of its λ² away): on a small
// table a term with such a pole and a tiny B takes up the pair at the edge alone, and the
// lowest sum may lie there.
constexpr std::size_t kUltravioletGrid = 28;
constexpr std::size_t kInfraredGrid = 20;
double UltravioletShare(std::size_t g) {
  return std::pow(10.0, -4.0 + 3.98 * static_cast<double>(g) / (kUltravioletGrid - 1));
}
double InfraredMultiple(std::size_t g) {
  return 1.0 + std::pow(10.0, -2.0 + 5.0 * static_cast<double>(g) / (kInfraredGrid - 1));
}
constexpr double kEdgeShare = 1e-6;
// And the ultraviolet axis reaches below C = 0, to these multiples of -λ²min (most at home in
// tables of the infrared alone, where a negative C is how the formula bends the right way).
constexpr std::array<double, 4> kBelowZero = {100.0, 10.0, 1.0, 0.1};
// Between the even grid and the pole at the edge, poles 10⁻², 10⁻³ and 10⁻⁴ of the edge's λ²
// away from the data: a term with a small B and its pole there bends the curve at the edge.
constexpr std::array<double, 3> kNearTheData = {1e-2, 1e-3, 1e-4};
// The steps a fit in n takes from a point at the edge: enough to settle B and C there.
constexpr std::int64_t kEdgeIterations = 30;

// The grid's poles and what the linear part needs of them, computed once for every layout:
// each grid pole's column of the weighted terms, and the products of the columns with each
// other and with n² - 1 (the normal equations of any choice of poles from the grid).
struct PoleGrid {
  std::vector<double> theta_uv, theta_ir;  // θ of the ultraviolet axis, then the infrared one
  std::size_t size = 0;                    // all of them
  std::vector<double> gram;                // size × size
  std::vector<double> diagonal;            // its diagonal: each column's length²
  std::vector<double> with_y;              // size
  double yy = 0.0;
};

PoleGrid MakePoleGrid(const SquarePairs& sq) {
  PoleGrid grid;
  std::vector<double> poles;
  for (const double below : kBelowZero) {
    grid.theta_uv.push_back(std::log(sq.lowest * (1.0 + below)));
    poles.push_back(-sq.lowest * below);
  }
  for (std::size_t g = 0; g < kUltravioletGrid; ++g) {
    const double share = UltravioletShare(g);
    grid.theta_uv.push_back(std::log(sq.lowest * (1.0 - share)));
    poles.push_back(sq.lowest * share);
  }
  for (const double near : kNearTheData) {
    grid.theta_uv.push_back(std::log(sq.lowest * near));
    poles.push_back(sq.lowest * (1.0 - near));
  }
  grid.theta_uv.push_back(std::log(sq.lowest * kEdgeShare));
  poles.push_back(sq.lowest * (1.0 - kEdgeShare));
  grid.theta_ir.push_back(std::log(sq.highest * kEdgeShare));
  poles.push_back(sq.highest * (1.0 + kEdgeShare));
  // (the infrared grid itself starts 10⁻² away)
  for (auto near = kNearTheData.rbegin(); near + 1 != kNearTheData.rend(); ++near) {
    grid.theta_ir.push_back(std::log(sq.highest * *near));
    poles.push_back(sq.highest * (1.0 + *near));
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
  grid.diagonal.resize(size);
  for (std::size_t g = 0; g < size; ++g) grid.diagonal[g] = grid.gram[g * size + g];
  return grid;
}

// The projected sum of grid poles from the normal equations (Cholesky): accurate enough to
// rank the grid's points, which is all it is used for. Row t of the factor and of the
// right-hand side depend on the poles up to t alone, so that a walk over the grid computes
// each row once for all the choices of the poles after it.
struct GridFactor {
  double l[kMostTerms][kMostTerms] = {};
  double inverse[kMostTerms] = {};  // 1 / l[t][t]
  double z[kMostTerms] = {};
  // The smallest share of a column's length² left after the columns before it, up to row t:
  // the normal equations lose their digits by about its inverse.
  double left_share[kMostTerms] = {};
};

constexpr double kGridRounding = 16.0 * std::numeric_limits<double>::epsilon();
constexpr std::size_t kDoubtfulKept = 3;

// Row t for the grid pole at[t]; false where the pole's column is not determined beside the
// poles before it.
bool GridRow(const PoleGrid& grid, const std::size_t* at, std::size_t t, GridFactor& f) {
  for (std::size_t u = 0; u <= t; ++u) {
    double v = grid.gram[at[t] * grid.size + at[u]];
    for (std::size_t m = 0; m < u; ++m) v -= f.l[t][m] * f.l[u][m];
    if (u == t) {
      const double share = v / grid.gram[at[t] * grid.size + at[t]];
      if (!(share > 1e-12)) return false;
      f.left_share[t] = t == 0 ? share : std::min(share, f.left_share[t - 1]);
      f.l[t][t] = std::sqrt(v);
      f.inverse[t] = 1.0 / f.l[t][t];
    } else {
      f.l[t][u] = v * f.inverse[u];
    }
  }
  double v = grid.with_y[at[t]];
  for (std::size_t m = 0; m < t; ++m) v -= f.l[t][m] * f.z[m];
  f.z[t] = v * f.inverse[t];
  return true;
}

// The sums of the points whose last pole is each of the grid's poles offset + from to
// offset + to - 1, the poles before it at[0] to at[kBefore - 1] with their rows of the factor
// in f; each written to sums[i] or, where it lies within the rounding of the normal equations,
// to doubtful[i] (the other one kNone). The last pole's products with the poles before it lie
// side by side in their rows of the Gram matrix, and the sum needs no square root
// (z² = (its part of n² - 1)² / (its part of its own length²)).
constexpr double kNone = std::numeric_limits<double>::infinity();
template <std::size_t kBefore>
void LastPoleSums(const PoleGrid& grid, const GridFactor& f, const std::size_t* at,
                  std::size_t offset, std::size_t from, std::size_t to, double* sums,
                  double* doubtful) {
  static_assert(kBefore <= 2 && kBefore < kMostTerms);
  // Everything the loop reads besides the grid's rows in locals: the tables it writes could
  // alias them for all the compiler knows, and the loop then runs in vector registers.
  double left = grid.yy;
  for (std::size_t m = 0; m < kBefore; ++m) left -= f.z[m] * f.z[m];
  const double rounding_sum = kGridRounding * grid.yy;
  const double share_before = kBefore == 0 ? 0.0 : f.left_share[kBefore == 0 ? 0 : kBefore - 1];
  const double inverse0 = f.inverse[0], inverse1 = f.inverse[1];
  const double z0 = f.z[0], z1 = f.z[1];
  const double l10 = f.l[1][0];
  const double* const row0 = grid.gram.data() + (kBefore >= 1 ? at[0] * grid.size : 0) + offset;
  const double* const row1 = grid.gram.data() + (kBefore >= 2 ? at[1] * grid.size : 0) + offset;
  const double* const own_length = grid.diagonal.data() + offset;
  const double* const with_y = grid.with_y.data() + offset;
  for (std::size_t i = from; i < to; ++i) {
    double own = own_length[i];
    double y = with_y[i];
    // The last pole's row of the factor, written out for each pole before it.
    if constexpr (kBefore >= 1) {
      const double l0 = row0[i] * inverse0;
      own -= l0 * l0;
      y -= l0 * z0;
      if constexpr (kBefore >= 2) {
        const double l1 = (row1[i] - l0 * l10) * inverse1;
        own -= l1 * l1;
        y -= l1 * z1;
      }
    }
    const double share = own / own_length[i];
    // A sum within the rounding of the normal equations says nothing of the point (poles
    // close together fit "better than exactly"): such a point is left out of the ranking.
    const double least_share = kBefore == 0 ? share : (share_before < share ? share_before : share);
    const double rounding = rounding_sum / least_share;
    const double sum = left - y * y / own;
    const bool determined = share > 1e-12;
    const bool ranked = sum > rounding;
    sums[i] = (determined & ranked) ? sum : kNone;
    doubtful[i] = (determined & !ranked & (sum == sum)) ? (sum < 0.0 ? 0.0 : sum) : kNone;
  }
}

// The grid's points of a layout of `infrared` poles beyond the data (the ultraviolet terms
// first, each group's poles in increasing order, as the terms are interchangeable) that are
// lower than every neighbour (one pole one step along its axis): the best `keep` of these
// valleys, lowest sum first.
std::vector<PolePoint> SearchGrid(const PoleGrid& grid, std::size_t terms, std::size_t infrared,
                                  std::size_t keep, std::size_t keep_at_edge) {
  if (terms == 0 || terms > kMostTerms || infrared > terms) return {};
  const std::size_t ultraviolet = terms - infrared;
  const std::size_t uv = grid.theta_uv.size();
  const std::size_t ir = grid.theta_ir.size();
  std::array<std::size_t, kMostTerms> extent{};
  for (std::size_t t = 0; t < terms; ++t) extent[t] = t < ultraviolet ? uv : ir;
  // Every index combination has its place in a dense table, so that the neighbours of a point
  // are a stride away (the last index fastest); only the points of the layout, each group's
  // indices increasing, are written and read.
  std::size_t cells = 1;
  for (std::size_t t = 0; t < terms; ++t) cells *= extent[t];
  std::array<std::size_t, kMostTerms> stride{};
  for (std::size_t t = terms; t-- > 0;) {
    stride[t] = t + 1 == terms ? 1 : stride[t + 1] * extent[t + 1];
  }
  const auto first_of_group = [&](std::size_t t) { return t == 0 || t == ultraviolet; };
  const auto last_of_group = [&](std::size_t t) { return t + 1 == ultraviolet || t + 1 == terms; };
  // The sums, and apart the points whose sums lie within the rounding (their valleys are the
  // limits of poles that run together, where a few tables have their lowest sum). The tables
  // are kept from one search to the next on the thread: set up afresh they cost more in page
  // faults than their filling.
  thread_local std::vector<double> sums, doubtful;
  if (sums.size() < cells) {
    sums.resize(cells);
    doubtful.resize(cells);
  }
  std::array<std::size_t, kMostTerms> index{};
  GridFactor factor;
  std::size_t at[kMostTerms] = {};
  const auto last_pole = [&](std::size_t t, std::size_t from) {
    std::size_t cell = 0;
    for (std::size_t u = 0; u < t; ++u) cell = cell * extent[u] + index[u];
    cell *= extent[t];
    const std::size_t offset = t < ultraviolet ? 0 : uv;
    double* const to_sums = sums.data() + cell;
    double* const to_doubtful = doubtful.data() + cell;
    switch (t) {
      case 0:
        return LastPoleSums<0>(grid, factor, at, offset, from, extent[t], to_sums, to_doubtful);
      case 1:
        return LastPoleSums<1>(grid, factor, at, offset, from, extent[t], to_sums, to_doubtful);
      default:
        return LastPoleSums<2>(grid, factor, at, offset, from, extent[t], to_sums, to_doubtful);
    }
  };
  const auto walk = [&](const auto& self, std::size_t t, std::size_t from) -> void {
    if (t >= kMostTerms) return;
    const std::size_t first = (t == 0 || t == ultraviolet) ? 0 : from;
    if (t + 1 == terms) {
      last_pole(t, first);
      return;
    }
    for (std::size_t i = first; i < extent[t]; ++i) {
      index[t] = i;
      at[t] = t < ultraviolet ? i : uv + i;
      if (GridRow(grid, at, t, factor)) {
        self(self, t + 1, i + 1);
      } else {
        // No point with these first poles: their block of the tables holds none.
        std::size_t cell = 0;
        for (std::size_t u = 0; u <= t; ++u) cell += index[u] * stride[u];
        std::fill_n(sums.begin() + static_cast<std::ptrdiff_t>(cell), stride[t], kNone);
        std::fill_n(doubtful.begin() + static_cast<std::ptrdiff_t>(cell), stride[t], kNone);
      }
    }
  };
  walk(walk, 0, 0);

  // A pole at the grid's edge point (the last ultraviolet, the first infrared one).
  const auto at_edge = [&](std::size_t t) {
    return t < ultraviolet ? index[t] + 1 == uv : index[t] == 0;
  };
  std::vector<PolePoint> best, edge;
  const auto insert = [&](std::vector<PolePoint>& list, double here, std::size_t most) {
    PolePoint point;
    point.ss = here;
    for (std::size_t t = 0; t < terms; ++t) {
      point.theta[t] = t < ultraviolet ? grid.theta_uv[index[t]] : grid.theta_ir[index[t]];
    }
    const auto at =
        std::upper_bound(list.begin(), list.end(), point,
                         [](const PolePoint& a, const PolePoint& b) { return a.ss < b.ss; });
    list.insert(at, point);
    if (list.size() > most) list.pop_back();
  };
  // The points of the layout in order; a neighbour outside the layout is none.
  const auto lower_beside = [&](const std::vector<double>& table, std::size_t cell, std::size_t t,
                                double here) {
    const bool below = index[t] > 0 && (first_of_group(t) || index[t] - 1 > index[t - 1]);
    const bool above =
        index[t] + 1 < extent[t] && (last_of_group(t) || index[t] + 1 < index[t + 1]);
    return (below && table[cell - stride[t]] < here) || (above && table[cell + stride[t]] < here);
  };
  // The layout's first point, and the next after each: the last index counted up, and those
  // after an index that moves set to their smallest.
  const auto reset_after = [&](std::size_t t) {
    for (std::size_t u = t + 1; u < terms; ++u) index[u] = first_of_group(u) ? 0 : index[u - 1] + 1;
  };
  // How many terms of t's group come after it (each needs an index of its own above t's).
  const auto after_in_group = [&](std::size_t t) {
    return (t < ultraviolet ? ultraviolet : terms) - 1 - t;
  };
  const auto next_point = [&]() {
    for (std::size_t t = terms; t-- > 0;) {
      if (index[t] + 1 + after_in_group(t) < extent[t]) {
        ++index[t];
        reset_after(t);
        return true;
      }
    }
    return false;
  };
  std::vector<PolePoint> limit;  // the lowest valleys among the doubtful points
  index[0] = 0;
  reset_after(0);
  bool any = true;
  for (std::size_t t = 0; t < terms; ++t) any = any && index[t] + after_in_group(t) < extent[t];
  // (A point no lower than the last of a full list would not stay in it: its neighbours are
  // not looked at.)
  const auto kept = [](const std::vector<PolePoint>& list, std::size_t most, double here) {
    return list.size() < most || here < list.back().ss;
  };
  for (bool more = any; more; more = next_point()) {
    std::size_t cell = 0;
    for (std::size_t t = 0; t < terms; ++t) cell += index[t] * stride[t];
    if (doubtful[cell] < kNone) {
      const double here = doubtful[cell];
      if (!kept(limit, kDoubtfulKept, here)) continue;
      bool lowest = true;
      for (std::size_t t = 0; t < terms && lowest; ++t) {
        lowest = !lower_beside(doubtful, cell, t, here);
      }
      if (lowest) insert(limit, here, kDoubtfulKept);
      continue;
    }
    const double here = sums[cell];
    if (!(here < kNone)) continue;
    if (!kept(best, keep, here) && !kept(edge, keep_at_edge, here)) continue;
    // Lower than every neighbour; and, for a point with a pole at the edge, lower than every
    // neighbour along the other poles' axes.
    bool lowest = true;
    bool lowest_beside_edge = false;
    for (std::size_t t = 0; t < terms; ++t) lowest_beside_edge = lowest_beside_edge || at_edge(t);
    for (std::size_t t = 0; t < terms && (lowest || lowest_beside_edge); ++t) {
      if (!lower_beside(sums, cell, t, here)) continue;
      lowest = false;
      if (!at_edge(t)) lowest_beside_edge = false;
    }
    if (lowest) {
      insert(best, here, keep);
    } else if (lowest_beside_edge) {
      insert(edge, here, keep_at_edge);
    }
  }
  best.insert(best.end(), limit.begin(), limit.end());
  best.insert(best.end(), edge.begin(), edge.end());
  return best;
}

// Where a formula has hardly more parameters than there are pairs, its sum has valleys too
// narrow for the grid's steps (three poles on eight to fourteen pairs nearly interpolate
// them): there, a few starts scattered evenly over the axes (a Halton sequence in θ, from the
// axis's bound next to the data to 10⁴ of the edge's λ² away) are refined too.
constexpr std::size_t kFewPairsBeyond = 8;
constexpr std::size_t kScatteredStarts = 16;

std::vector<PolePoint> ScatteredPoints(const PoleAxis* axes, std::size_t terms, std::size_t count) {
  constexpr std::array<unsigned, kMostTerms> kBases = {2, 3, 5};
  std::vector<PolePoint> points(count);
  for (std::size_t k = 0; k < count; ++k) {
    for (std::size_t t = 0; t < terms; ++t) {
      // The radical inverse of k + 1 in base kBases[t].
      double share = 0.0;
      double digit = 1.0;
      for (std::size_t rest = k + 1; rest > 0; rest /= kBases[t]) {
        digit /= kBases[t];
        share += digit * static_cast<double>(rest % kBases[t]);
      }
      const double far = std::log(axes[t].edge * 1e4);
      points[k].theta[t] = axes[t].low + share * (far - axes[t].low);
    }
  }
  return points;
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

// The ladder ends at rungs of this many pairs: their steps cost little against those on
// millions of pairs, and a sample this large has the valleys of all pairs, so that the few
// steps left on all pairs take a fit the rest of the way.
constexpr std::size_t kLargestRung = 50000;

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

// A pole of the fit lies within the data's range of λ² (or is not a number).
bool PoleAmongData(const Model& model, const SquarePairs& sq, const Parameters& p) {
  for (std::size_t t = 0; t < model.poles.terms; ++t) {
    const double c = p[model.poles.c[t]];
    if (!(c < sq.lowest || c > sq.highest)) return true;
  }
  return false;
}

// Two poles within this share of each other, their B of opposite signs and more than this
// many times the largest other B, have run together: the two terms tend to their limit, a
// term in λ² / (λ² - C)² with a B of its own, which is no minimum of the formula.
constexpr double kSamePole = 1e-5;
constexpr double kGrownB = 1e3;

bool PolesMerge(const PoleLayout& layout, const Parameters& p) {
  for (std::size_t s = 0; s < layout.terms; ++s) {
    for (std::size_t t = s + 1; t < layout.terms; ++t) {
      const double cs = p[layout.c[s]], ct = p[layout.c[t]];
      const double bs = p[layout.b[s]], bt = p[layout.b[t]];
      if (!(std::fabs(cs - ct) <= kSamePole * std::max(std::fabs(cs), std::fabs(ct)))) continue;
      if (!(bs * bt < 0.0)) continue;
      double others = 0.0;
      for (std::size_t u = 0; u < layout.terms; ++u) {
        if (u != s && u != t) others = std::max(others, std::fabs(p[layout.b[u]]));
      }
      if (std::min(std::fabs(bs), std::fabs(bt)) > kGrownB * std::max(others, 1.0)) return true;
    }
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
// And how many of its points with a pole at the edge that are lowest along the other poles:
// on a small table the lowest sum may have a term that takes up the edge's pair alone, which the
// grid's coarse steps of the other poles hide.
constexpr std::size_t kRefinedAtEdge = 2;
constexpr std::size_t kFittedInN = 4;
// The sum in n² weighs the pairs as the sum in n does, so their minima rank alike: a refined
// point whose sum is more than this many times the best one's is not fitted in n.
constexpr double kWithinBest = 10.0;

// The formula's parameters at a point of the poles' search.
Parameters ParametersAt(const PoleLayout& layout, const PoleAxis* axes, const PolePoint& point) {
  Parameters p{};
  for (std::size_t t = 0; t < layout.terms; ++t) {
    p[layout.b[t]] = point.b[t];
    p[layout.c[t]] = axes[t].Pole(point.theta[t]);
  }
  return p;
}

// A point of the poles' search from a fit's poles, on the axes of another set of pairs (the
// poles stay on their side).
PolePoint PointOf(const PoleLayout& layout, const SquarePairs& sq, const Parameters& p,
                  PoleAxis* axes) {
  PolePoint point;
  for (std::size_t t = 0; t < layout.terms; ++t) {
    const double c = p[layout.c[t]];
    axes[t] = AxisOf(sq, c > sq.highest);
    point.theta[t] = std::clamp(std::log(std::fabs(c - axes[t].edge)), axes[t].low, axes[t].high);
  }
  return point;
}

// A refinement of the poles in n² is done when a step lowers the sum by no more than this share
// of it (it only ranks the points); in n, when the steps are down to the sum's last digits.
constexpr double kRankedTolerance = 1e-10;
constexpr double kIndexTolerance = 1e-13;
constexpr std::int64_t kRankedSteps = 100;
constexpr std::int64_t kLargeSampleSteps = 10;
// A fit whose sum is no more than this share above another's is as low (the sums' rounding).
constexpr double kLevel = 1e-9;

// Two poles of one side this close (a share of their distance from the data) with B of
// opposite signs may be on their way to a pole of second order; and the limit's pole, written
// as two, is split by this share of its distance from the data: the formula's sum is then the
// limit's within a part in 10¹² or so, and the B (about D over the split) keep their digits.
constexpr double kNearPoles = 1e-2;
constexpr double kTwinSplit = 1e-4;

// How far the sum of squares computed at p may lie from the exact sum of p's formula by the
// rounding of n² (B of 10⁸ and opposite signs, as poles that run together have, leave few of
// its digits): ε Σ|B λ² / (λ² - C)| of each pair, as an error of n, against the residuals.
double SumRounding(const PoleLayout& layout, const SquarePairs& sq, const Parameters& p,
                   double ss) {
  double squares = 0.0;
  for (std::size_t i = 0; i < sq.l2.size(); ++i) {
    double size = 1.0;
    for (std::size_t t = 0; t < layout.terms; ++t) {
      size += std::fabs(p[layout.b[t]] * sq.l2[i] / (sq.l2[i] - p[layout.c[t]]));
    }
    const double error =
        std::numeric_limits<double>::epsilon() * size / (2.0 * sq.n[i]) * sq.inverse_sigma[i];
    squares += error * error;
  }
  return 2.0 * std::sqrt(ss * squares) + squares;
}

struct TwinLimit {
  bool found = false;
  Parameters p{};
  PolePoint point;  // of the two poles the limit is written as
  std::int64_t steps = 0;
  bool out_of_steps = false;
};

// The limit of the closest such pair of the fit's poles, refined in n from their middle with
// the other poles, and written as two poles again.
TwinLimit RefineTwinLimit(const PoleLayout& layout, const SquarePairs& sq, const Parameters& p,
                          std::int64_t most_steps) {
  TwinLimit limit;
  const std::size_t terms = layout.terms;
  std::array<PoleAxis, kMostTerms> axes{};
  PolePoint from = PointOf(layout, sq, p, axes.data());
  std::size_t first = kMostTerms, second = kMostTerms;
  double closest = kNearPoles;
  for (std::size_t s = 0; s < terms; ++s) {
    for (std::size_t t = s + 1; t < terms; ++t) {
      if (axes[s].infrared != axes[t].infrared) continue;
      if (!(p[layout.b[s]] * p[layout.b[t]] < 0.0)) continue;
      const double apart = std::fabs(from.theta[s] - from.theta[t]);
      if (apart < closest) {
        closest = apart;
        first = s;
        second = t;
      }
    }
  }
  if (first == kMostTerms) return limit;
  const double middle = 0.5 * (from.theta[first] + from.theta[second]);
  from.theta[first] = from.theta[second] = middle;
  const PolePoint twin = RefinePoles(sq, axes.data(), terms, kAllPoles, ProjectedIn::kIndex, from,
                                     kIndexTolerance, most_steps, TwinPoles{second, first});
  limit.steps = twin.steps;
  limit.out_of_steps = twin.out_of_steps;
  if (!std::isfinite(twin.ss)) return limit;
  // The two poles kTwinSplit apart around the limit's, their B those of the least squares.
  PolePoint split = twin;
  const double distance = std::exp(twin.theta[first]);
  split.theta[first] = std::log(distance * (1.0 - 0.5 * kTwinSplit));
  split.theta[second] = std::log(distance * (1.0 + 0.5 * kTwinSplit));
  split = ProjectPoles(sq, axes.data(), terms, ProjectedIn::kIndex, split);
  if (!std::isfinite(split.ss)) return limit;
  limit.found = true;
  limit.point = split;
  limit.p = ParametersAt(layout, axes.data(), split);
  return limit;
}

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
  // The search over the poles in n², each layout on its own grid, its best points refined.
  struct Start {
    PolePoint point;
    std::array<PoleAxis, kMostTerms> axes{};
  };
  std::vector<Start> starts;
  const PoleGrid grid = MakePoleGrid(sq);
  for (std::size_t l = 0; l < layout.layouts; ++l) {
    const std::size_t infrared = layout.infrared[l];
    Start start;
    for (std::size_t t = 0; t < terms; ++t) start.axes[t] = AxisOf(sq, t >= terms - infrared);
    const PoleAxis* const axes = start.axes.data();
    PolePaths paths;
    // (the paths of the first refinements, apart for each choice of the poles that move)
    std::array<PolePaths, kAllPoles + 1> settling;
    std::vector<PolePoint> points =
        SearchGrid(grid, terms, infrared, kRefinedOfEachLayout, kRefinedAtEdge);
    if (sq.l2.size() <= model.k + kFewPairsBeyond) {
      const std::vector<PolePoint> scattered = ScatteredPoints(axes, terms, kScatteredStarts);
      points.insert(points.end(), scattered.begin(), scattered.end());
    }
    for (const PolePoint& point : points) {
      // The ultraviolet poles first, the infrared ones held: the sum depends on the main
      // ultraviolet pole so steeply that, with it off its valley, the others' first steps
      // would go where it drives them; then all poles together. A point with a pole at the
      // edge first moves the other poles alone (else that pole's steep first steps would take
      // it away from the edge before the others have found their valley).
      PoleMask first_moving = 0;
      PoleMask at_edge = 0;
      for (std::size_t t = 0; t < terms; ++t) {
        if (t < terms - infrared) first_moving |= 1U << t;
        if (point.theta[t] == (axes[t].infrared ? grid.theta_ir.front() : grid.theta_uv.back())) {
          at_edge |= 1U << t;
        }
      }
      if (at_edge != 0) first_moving = kAllPoles & ~at_edge;
      const PolePoint settled =
          RefinePoles(sq, axes, terms, first_moving, ProjectedIn::kSquares, point, kRankedTolerance,
                      kRankedSteps, TwinPoles{}, at_edge != 0 ? nullptr : &settling[first_moving]);
      if (settled.joined) continue;
      start.point = RefinePoles(sq, axes, terms, kAllPoles, ProjectedIn::kSquares, settled,
                                kRankedTolerance, kRankedSteps, TwinPoles{}, &paths);
      if (std::isfinite(start.point.ss) && !start.point.joined) starts.push_back(start);
    }
  }
  std::stable_sort(starts.begin(), starts.end(),
                   [](const Start& a, const Start& b) { return a.point.ss < b.point.ss; });
  // Refined points of one valley come out alike: the fits in n start from distinct ones, each
  // refined in n by the same projection (the B follow the poles exactly, so that the search
  // does not crawl along the valleys of B and C correlated to 0.99999).
  std::vector<Start> chosen;
  for (const Start& start : starts) {
    if (chosen.size() == kFittedInN || !(start.point.ss <= kWithinBest * starts.front().point.ss)) {
      break;
    }
    const Parameters p = ParametersAt(layout, start.axes.data(), start.point);
    bool again = false;
    for (const Start& other : chosen) {
      const Parameters q = ParametersAt(layout, other.axes.data(), other.point);
      bool same = true;
      for (std::size_t j = 0; j < model.k; ++j) {
        same = same && std::fabs(q[j] - p[j]) <= 1e-6 * std::fabs(q[j]);
      }
      again = again || same;
    }
    if (!again) chosen.push_back(start);
  }
  if (chosen.empty()) {
    searched.end = SearchEnd::kNotDetermined;
    return searched;
  }
  // --max-iterations bounds the steps in n, of each refinement and of the last fit.
  const std::int64_t steps_in_n = climb_options.first.max_iterations;
  // Each chosen point refined in n; up the ladder, each refined again on every larger sample,
  // then on all pairs as far as kFittedThrough (a sample's valleys may run a little apart from
  // those of all pairs, and the lowest on the smallest sample need not be the lowest on all).
  struct Candidate {
    Parameters p{};
    PolePoint point;  // of the last refinement
    std::int64_t steps = 0;
  };
  std::vector<Candidate> candidates;
  for (const Start& start : chosen) {
    Candidate candidate;
    candidate.point = RefinePoles(sq, start.axes.data(), terms, kAllPoles, ProjectedIn::kIndex,
                                  start.point, kIndexTolerance, steps_in_n);
    if (!std::isfinite(candidate.point.ss)) continue;
    candidate.p = ParametersAt(layout, start.axes.data(), candidate.point);
    candidate.steps = candidate.point.steps;
    candidates.push_back(candidate);
  }
  const auto refine_on = [&](const FitData& data, std::int64_t most_steps) {
    const SquarePairs pairs = SquaresOf(data);
    for (Candidate& candidate : candidates) {
      std::array<PoleAxis, kMostTerms> axes{};
      const PolePoint from = PointOf(layout, pairs, candidate.p, axes.data());
      const PolePoint there = RefinePoles(pairs, axes.data(), terms, kAllPoles, ProjectedIn::kIndex,
                                          from, kIndexTolerance, most_steps);
      // The last candidate keeps its point where the larger sample gives it none.
      if (!std::isfinite(there.ss) && candidates.size() == 1) continue;
      candidate.point = there;
      if (!std::isfinite(there.ss)) continue;
      candidate.steps += there.steps;
      candidate.p = ParametersAt(layout, axes.data(), there);
    }
  };
  for (std::size_t r = 1; r < ladder.rungs.size(); ++r) {
    std::int64_t most_steps = steps_in_n;
    if (ladder.rungs[r].x.size() > kFittedThrough) {
      // On the large samples a few steps: each costs as many passes over the pairs as a fit's
      // evaluation, and the valleys are found by then.
      most_steps = std::min(most_steps, kLargeSampleSteps);
    }
    refine_on(Rung(ladder, r), most_steps);
  }
  if (!ladder.rungs.empty() && all.x.size() <= kFittedThrough) refine_on(all, steps_in_n);
  const Candidate* lowest = nullptr;
  for (const Candidate& candidate : candidates) {
    if (std::isfinite(candidate.point.ss) &&
        (lowest == nullptr || candidate.point.ss < lowest->point.ss)) {
      lowest = &candidate;
    }
  }
  if (lowest == nullptr) {
    searched.end = SearchEnd::kNotFinite;
    return searched;
  }
  Parameters p = lowest->p;
  double point_ss = lowest->point.ss;
  bool at_near = lowest->point.at_near;
  bool at_far = lowest->point.at_far;
  bool out_of_steps = lowest->point.out_of_steps;
  std::int64_t steps = lowest->steps;
  // Two poles running together: their limit refined as such, and its lowest point written as
  // two poles close enough that the formula's sum is the limit's to its digits.
  bool twin_limit = false;
  if (all.x.size() <= kFittedThrough) {
    // (without a ladder the search's own pairs are all pairs)
    const SquarePairs pairs = ladder.rungs.empty() ? SquarePairs{} : SquaresOf(all);
    const SquarePairs& on = ladder.rungs.empty() ? sq : pairs;
    const TwinLimit limit =
        RefineTwinLimit(layout, on, p, std::max<std::int64_t>(0, steps_in_n - steps));
    steps += limit.steps;
    // The poles' sum is taken as lower only beyond its rounding: with B of 10⁸ it may lie
    // below its exact value by more than the limit lies above it.
    if (limit.found && limit.point.ss < point_ss + SumRounding(layout, on, p, point_ss)) {
      p = limit.p;
      point_ss = limit.point.ss;
      at_near = limit.point.at_near;
      at_far = limit.point.at_far;
      out_of_steps = limit.out_of_steps;
      twin_limit = true;
    }
  }

  // Least squares in n from there, no pole ever among the data: its convergence test and its
  // covariance (most often it stops at once, the projection having found the minimum).
  ClimbOptions climb = climb_options;
  const auto runaway = climb.first.runaway;
  LeastSquaresOptions last = climb.first;
  last.runaway = [&model, &sq, runaway](const Parameters& q) {
    return RunsOff(q) || PoleAmongData(model, sq, q) || (runaway && runaway(q));
  };
  // The bound on the iterations holds for the projection's steps and the fit's together.
  last.max_iterations = std::max<std::int64_t>(0, last.max_iterations - steps);
  if (at_near || at_far) last.max_iterations = std::min(last.max_iterations, kEdgeIterations);
  if (!ladder.rungs.empty() && all.x.size() > kFittedThrough) {
    last.max_iterations = std::min(last.max_iterations, climb.all_iterations);
  }
  LeastSquaresOptions here = last;
  here.max_iterations = 0;
  const LeastSquaresFit at_point = FitLeastSquares(model, all, p, here);
  // (No steps from the limit's two poles: they would take them closer together, where the sum
  // loses its digits and seems to go down.)
  const LeastSquaresFit fit = twin_limit ? at_point : FitLeastSquares(model, all, p, last);
  SearchEnd why = at_near                                 ? SearchEnd::kPolesAmongData
                  : (at_far || RunsOff(p))                ? SearchEnd::kRunsOff
                  : (twin_limit || PolesMerge(layout, p)) ? SearchEnd::kPolesMerge
                                                          : SearchEnd::kFound;
  // The fit from there, unless it went up (it may, by the rounding of a sum at its minimum, or
  // when the lowest sum lies at a bound of the poles, where it takes a pole towards the data).
  if (Usable(fit) && !PoleAmongData(model, sq, fit.p) &&
      (!Usable(at_point) || fit.ss <= at_point.ss * (1.0 + kLevel))) {
    searched.fit = fit;
  } else if (Usable(at_point)) {
    searched.fit = at_point;
    if (fit.cause == NoMinimumCause::kRunaway && why == SearchEnd::kFound) {
      why = PoleAmongData(model, sq, fit.p) ? SearchEnd::kPolesAmongData : SearchEnd::kRunsOff;
    }
  } else if (at_point.cause == NoMinimumCause::kSingular && std::isfinite(point_ss)) {
    // The Jacobian of B and C has no full rank at the projection's lowest point (six
    // parameters and hardly more pairs): its sum is what the formula reaches, its parameters
    // have no mean errors.
    searched.fit = at_point;
    searched.fit.end = LeastSquaresEnd::kNotConverged;
    searched.fit.cause = NoMinimumCause::kNone;
    searched.fit.ss = point_ss;
    for (auto& row : searched.fit.inverse) {
      for (double& v : row) v = std::numeric_limits<double>::quiet_NaN();
    }
    why = SearchEnd::kNotDetermined;
  } else {
    searched.fit = LeastSquaresFit{};
    searched.end =
        fit.cause == NoMinimumCause::kSingular ? SearchEnd::kNotDetermined : SearchEnd::kNotFinite;
    return searched;
  }
  // The fit lowers the sum found by the projection, whose last step moved it within its last
  // digits, by no more than their rounding, and ends not converged as the Jacobian of B and C
  // correlated to 0.999999 and more gives it no step it can take: the minimum all the same,
  // unless it lies at a bound of the poles or in a limit of them.
  if (searched.fit.end == LeastSquaresEnd::kNotConverged && why == SearchEnd::kFound &&
      !out_of_steps && Usable(fit) && fit.ss >= at_point.ss * (1.0 - kLevel)) {
    searched.fit.end = LeastSquaresEnd::kConverged;
  }
  searched.fit.iterations += steps;
  if (out_of_steps) searched.fit.end = LeastSquaresEnd::kNotConverged;
  OrderTermsByC(layout, searched.fit);
  if (searched.fit.end != LeastSquaresEnd::kConverged) searched.end = why;
  return searched;
}

}  // namespace hartmann
