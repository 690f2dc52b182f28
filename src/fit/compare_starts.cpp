#include "fit/compare_starts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "fit/models.h"

namespace hartmann {
namespace {

// Published three-term Sellmeier coefficients (λ in µm, C in µm²) of glasses that span the
// catalogue: crowns, flints, a barium flint, fused silica and calcium fluoride. Their minima
// lie in different valleys of the sum of squares, so together they find the lowest one.
struct CatalogueGlass {
  double b[3];
  double c[3];
};
constexpr CatalogueGlass kCatalogue[] = {
    // N-BK7 (Schott)
    {{1.03961212, 0.231792344, 1.01046945}, {0.00600069867, 0.0200179144, 103.560653}},
    // N-SF11 (Schott)
    {{1.73759695, 0.313747346, 1.89878101}, {0.013188707, 0.0623068142, 155.23629}},
    // F2 (Schott)
    {{1.34533359, 0.209073176, 0.937357162}, {0.00997743871, 0.0470450767, 111.886764}},
    // SF10 (Schott)
    {{1.62153902, 0.256287842, 1.64447552}, {0.0122241457, 0.0595736775, 147.468793}},
    // N-BAF10 (Schott)
    {{1.5851495, 0.143559385, 1.08521269}, {0.00926681282, 0.0424489805, 105.613573}},
    // fused silica (Malitson 1965)
    {{0.6961663, 0.4079426, 0.8974794},
     {0.0684043 * 0.0684043, 0.1162414 * 0.1162414, 9.896161 * 9.896161}},
    // CaF2 (Malitson 1963)
    {{0.5675888, 0.4710914, 3.8484723},
     {0.050263605 * 0.050263605, 0.1003909 * 0.1003909, 34.649040 * 34.649040}},
};

struct Term {
  double b;
  double c;
};

// Where B and C of each term stand in a Sellmeier model's parameters.
const std::size_t* const kTwoB = FindModel("sellmeier2")->poles.b.data();
const std::size_t* const kTwoC = FindModel("sellmeier2")->poles.c.data();
const std::size_t* const kThreeB = FindModel("sellmeier3")->poles.b.data();
const std::size_t* const kThreeC = FindModel("sellmeier3")->poles.c.data();

Parameters TwoTerms(Term t1, Term t2) {
  Parameters p{};
  p[kTwoB[0]] = t1.b;
  p[kTwoC[0]] = t1.c;
  p[kTwoB[1]] = t2.b;
  p[kTwoC[1]] = t2.c;
  return p;
}

Parameters ThreeTerms(Term t1, Term t2, Term t3) {
  const Term terms[3] = {t1, t2, t3};
  Parameters p{};
  for (std::size_t t = 0; t < 3; ++t) {
    p[kThreeB[t]] = terms[t].b;
    p[kThreeC[t]] = terms[t].c;
  }
  return p;
}

Term TermOf(const Parameters& p, const std::size_t* b_at, const std::size_t* c_at, std::size_t t) {
  return {p[b_at[t]], p[c_at[t]]};
}

// The terms of a Sellmeier fit are interchangeable; ordered by C the result is one and the
// same however a start labelled them. The covariance's rows and columns move with them.
void OrderTermsByC(LeastSquaresFit& fit, const std::size_t* b_at, const std::size_t* c_at,
                   std::size_t terms) {
  std::array<std::size_t, 3> order{0, 1, 2};
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(terms),
            [&](std::size_t a, std::size_t b) { return fit.p[c_at[a]] < fit.p[c_at[b]]; });
  // from[j]: the old index of the parameter that comes to stand at j.
  std::array<std::size_t, kMostParameters> from{};
  for (std::size_t j = 0; j < kMostParameters; ++j) from[j] = j;
  for (std::size_t t = 0; t < terms; ++t) {
    from[b_at[t]] = b_at[order[t]];
    from[c_at[t]] = c_at[order[t]];
  }
  const LeastSquaresFit old = fit;
  for (std::size_t i = 0; i < kMostParameters; ++i) {
    fit.p[i] = old.p[from[i]];
    for (std::size_t j = 0; j < kMostParameters; ++j)
      fit.inverse[i][j] = old.inverse[from[i]][from[j]];
  }
}

bool Usable(const LeastSquaresFit& fit) {
  return fit.end != LeastSquaresEnd::kNoMinimum && std::isfinite(fit.ss);
}

// Poles of the data-made starts, as shares of the smallest λ² of the data (ultraviolet) and
// multiples of the largest (infrared): a minimum often has a pole just beyond the data.
constexpr double kUltravioletShares[] = {0.03, 0.1, 0.3, 0.6};
constexpr double kInfraredMultiples[] = {1.5, 4.0, 20.0, 100.0};

// A Sellmeier fit that runs off to a limit (a term whose B and C grow without bound is the
// straight line -B/C λ² in the limit) is no minimum; cut it short.
bool SellmeierRunsAway(const Parameters& p) {
  for (const double v : p) {
    if (!(std::fabs(v) < 1e4)) return true;
  }
  return false;
}

// For poles fixed at c, the B of each term from the least squares of n² - 1 on the sample
// (n² - 1 is linear in B): normal equations, solved in long double with pivoting.
bool SolveForB(const FitData& sample, const double* c, std::size_t terms, double* b) {
  long double a[3][4] = {};
  for (std::size_t i = 0; i < sample.x.size(); ++i) {
    const double x = sample.x[i] * sample.x_scale;
    const double l2 = x * x;
    long double t[3];
    for (std::size_t j = 0; j < terms; ++j) t[j] = l2 / (l2 - c[j]);
    const long double y = static_cast<long double>(sample.n[i]) * sample.n[i] - 1.0L;
    // n² has the uncertainty 2 n sigma.
    long double w = 1.0L;
    if (!sample.sigma.empty()) {
      const long double s = 2.0L * sample.n[i] * sample.sigma[i];
      w = 1.0L / (s * s);
    }
    for (std::size_t j = 0; j < terms; ++j) {
      for (std::size_t m = 0; m < terms; ++m) a[j][m] += w * t[j] * t[m];
      a[j][terms] += w * t[j] * y;
    }
  }
  for (std::size_t j = 0; j < terms; ++j) {
    std::size_t pivot = j;
    for (std::size_t r = j + 1; r < terms; ++r) {
      if (std::fabs(a[r][j]) > std::fabs(a[pivot][j])) pivot = r;
    }
    if (!(a[pivot][j] != 0.0L)) return false;
    for (std::size_t m = 0; m <= terms; ++m) std::swap(a[j][m], a[pivot][m]);
    for (std::size_t r = j + 1; r < terms; ++r) {
      const long double f = a[r][j] / a[j][j];
      for (std::size_t m = j; m <= terms; ++m) a[r][m] -= f * a[j][m];
    }
  }
  for (std::size_t j = terms; j-- > 0;) {
    long double v = a[j][terms];
    for (std::size_t m = j + 1; m < terms; ++m) v -= a[j][m] * b[m];
    b[j] = static_cast<double>(v / a[j][j]);
    if (!std::isfinite(b[j])) return false;
  }
  return true;
}

// Starts made from the data: poles below and beyond its λ², and the B that fit them best.
void AddPoleGridStarts(const FitData& sample, std::vector<Parameters>& two,
                       std::vector<Parameters>& three) {
  double lowest = std::numeric_limits<double>::infinity();
  double highest = 0.0;
  for (std::size_t i = 0; i < sample.x.size(); ++i) {
    const double l = sample.x[i] * sample.x_scale;
    lowest = std::min(lowest, l * l);
    highest = std::max(highest, l * l);
  }
  std::vector<double> ultraviolet, infrared;
  for (const double share : kUltravioletShares) ultraviolet.push_back(share * lowest);
  for (const double multiple : kInfraredMultiples) infrared.push_back(multiple * highest);
  double b[3];
  const auto add_two = [&](double c1, double c2) {
    const double c[2] = {c1, c2};
    if (SolveForB(sample, c, 2, b)) two.push_back(TwoTerms({b[0], c1}, {b[1], c2}));
  };
  for (std::size_t i = 0; i < ultraviolet.size(); ++i) {
    for (std::size_t j = i + 1; j < ultraviolet.size(); ++j)
      add_two(ultraviolet[i], ultraviolet[j]);
    for (const double ir : infrared) add_two(ultraviolet[i], ir);
  }
  for (std::size_t i = 0; i < ultraviolet.size(); ++i) {
    for (std::size_t j = i + 1; j < ultraviolet.size(); ++j) {
      for (const double ir : infrared) {
        const double c[3] = {ultraviolet[i], ultraviolet[j], ir};
        if (SolveForB(sample, c, 3, b)) {
          three.push_back(ThreeTerms({b[0], c[0]}, {b[1], c[1]}, {b[2], c[2]}));
        }
      }
    }
  }
}

// n² = Σ Aj tj as a model in n², linear in A: the start of Schott's formula.
void EvaluateSchottSquare(const Parameters& p, std::span<const double> x, double* n2,
                          double* jacobian) {
  const Model& schott = *FindModel("schott");
  for (std::size_t i = 0; i < x.size(); ++i) {
    double terms[kMostParameters];
    schott.square_terms(x[i], terms);
    double sum = 0.0;
    for (std::size_t j = 0; j < schott.k; ++j) sum += p[j] * terms[j];
    n2[i] = sum;
    if (jacobian != nullptr) {
      for (std::size_t j = 0; j < schott.k; ++j) jacobian[schott.k * i + j] = terms[j];
    }
  }
}

Model SchottSquare() {
  Model model = *FindModel("schott");
  model.linear = true;
  model.kind = FitKind::kLinear;
  model.evaluate = EvaluateSchottSquare;
  return model;
}
const Model kSchottSquare = SchottSquare();

// Fits from each start on the sample; the best `keep` results, lowest sum first.
std::vector<LeastSquaresFit> BestOfStarts(const Model& model, const FitData& sample,
                                          const std::vector<Parameters>& starts,
                                          const LeastSquaresOptions& options, std::size_t keep) {
  std::vector<LeastSquaresFit> fits;
  for (const Parameters& start : starts) {
    LeastSquaresFit fit = FitLeastSquares(model, sample, start, options);
    if (Usable(fit)) fits.push_back(fit);
  }
  std::stable_sort(fits.begin(), fits.end(),
                   [](const LeastSquaresFit& a, const LeastSquaresFit& b) { return a.ss < b.ss; });
  if (fits.size() > keep) fits.resize(keep);
  return fits;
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
// on all pairs take a fit the rest of the way. (More rungs above it, with few steps each,
// cost seconds on 10^7 pairs and lowered the sum of a flat valley by parts in 10^5 only.)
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

LeastSquaresFit FitSchott(const FitData& all, const SampleLadder& ladder,
                          const ClimbOptions& options) {
  // n² and its uncertainty 2 n sigma, on the smallest rung.
  const FitData first = FirstRung(ladder, all);
  std::vector<double> n2(first.n.size());
  std::vector<double> sigma2(first.sigma.size());
  for (std::size_t i = 0; i < n2.size(); ++i) n2[i] = first.n[i] * first.n[i];
  for (std::size_t i = 0; i < sigma2.size(); ++i) sigma2[i] = 2.0 * first.n[i] * first.sigma[i];
  const FitData squares{first.x, n2, sigma2, first.x_scale};
  const LeastSquaresFit start =
      FitLeastSquares(kSchottSquare, squares, Parameters{}, options.first);
  if (!Usable(start)) return LeastSquaresFit{};
  const Model& schott = *FindModel("schott");
  const LeastSquaresFit fit = FitLeastSquares(schott, first, start.p, options.first);
  const LeastSquaresFit shared =
      ClimbRungs(schott, ladder, fit, 1, kLargestRung, options.upper_iterations, options);
  return OnAllPairs(schott, ladder, all, shared, options);
}

SellmeierFits FitSellmeier(const FitData& all, const SampleLadder& ladder,
                           const ClimbOptions& climb_options) {
  const FitData sample = FirstRung(ladder, all);
  ClimbOptions climb = climb_options;
  climb.first.runaway = SellmeierRunsAway;
  LeastSquaresOptions options = climb.first;
  options.max_iterations = climb.screen_iterations;
  const Model& two = *FindModel("sellmeier2");
  const Model& three = *FindModel("sellmeier3");
  constexpr std::size_t kKeep = 4;

  // Two terms from each glass: its two ultraviolet terms, and the two merged into one beside
  // the infrared term.
  std::vector<Parameters> starts_two;
  std::vector<Parameters> starts_three;
  for (const CatalogueGlass& g : kCatalogue) {
    const Term t1{g.b[0], g.c[0]};
    const Term t2{g.b[1], g.c[1]};
    const Term t3{g.b[2], g.c[2]};
    const double b12 = g.b[0] + g.b[1];
    const Term merged{b12, (g.b[0] * g.c[0] + g.b[1] * g.c[1]) / b12};
    starts_two.push_back(TwoTerms(t1, t2));
    starts_two.push_back(TwoTerms(merged, t3));
    starts_three.push_back(ThreeTerms(t1, t2, t3));
  }
  AddPoleGridStarts(sample, starts_two, starts_three);
  std::vector<LeastSquaresFit> best_two = BestOfStarts(two, sample, starts_two, options, kKeep);

  // Three terms also from the best two-term fits with an infrared term added.
  for (const LeastSquaresFit& fit : best_two) {
    const Term a = TermOf(fit.p, kTwoB, kTwoC, 0);
    const Term b = TermOf(fit.p, kTwoB, kTwoC, 1);
    starts_three.push_back(ThreeTerms(a, b, Term{1.0, 100.0}));
    starts_three.push_back(ThreeTerms(a, b, Term{0.1, 10.0}));
  }
  std::vector<LeastSquaresFit> best_three =
      BestOfStarts(three, sample, starts_three, options, kKeep);

  // And two terms again from each pair of terms of the best three-term fit.
  if (!best_three.empty()) {
    std::vector<Parameters> more_two;
    const Parameters& p = best_three.front().p;
    for (std::size_t drop = 0; drop < 3; ++drop) {
      Term kept[2];
      std::size_t n = 0;
      for (std::size_t t = 0; t < 3; ++t) {
        if (t != drop) kept[n++] = TermOf(p, kThreeB, kThreeC, t);
      }
      more_two.push_back(TwoTerms(kept[0], kept[1]));
    }
    for (const LeastSquaresFit& fit : BestOfStarts(two, sample, more_two, options, kKeep)) {
      best_two.push_back(fit);
    }
    std::stable_sort(
        best_two.begin(), best_two.end(),
        [](const LeastSquaresFit& a, const LeastSquaresFit& b) { return a.ss < b.ss; });
    if (best_two.size() > kKeep) best_two.resize(kKeep);
  }

  SellmeierFits fits;
  fits.two = Polish(two, ladder, all, best_two, climb);
  fits.three = Polish(three, ladder, all, best_three, climb);
  if (Usable(fits.two)) OrderTermsByC(fits.two, kTwoB, kTwoC, 2);
  if (Usable(fits.three)) OrderTermsByC(fits.three, kThreeB, kThreeC, 3);
  return fits;
}

}  // namespace hartmann
