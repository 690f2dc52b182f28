#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fit/compare_models.h"
#include "fit/models.h"

namespace hartmann {
namespace {

// N-BK7's published Sellmeier coefficients (λ in µm, C in µm²).
const double kB[3] = {1.03961212, 0.231792344, 1.01046945};
const double kC[3] = {0.00600069867, 0.0200179144, 103.560653};

double NBk7(double micrometres) {
  const double l2 = micrometres * micrometres;
  double n2 = 1.0;
  for (int t = 0; t < 3; ++t) n2 += kB[t] * l2 / (l2 - kC[t]);
  return std::sqrt(n2);
}

struct Pairs {
  std::vector<double> x, n, sigma;
  FitData Data() const { return FitData{x, n, sigma, 1.0}; }
};

// count pairs of N-BK7 evenly over [lo, hi] nm, exact in double.
Pairs Glass(double lo, double hi, std::size_t count) {
  Pairs p;
  for (std::size_t i = 0; i < count; ++i) {
    const double nm = lo + (hi - lo) * static_cast<double>(i) / static_cast<double>(count - 1);
    p.x.push_back(nm);
    p.n.push_back(NBk7(nm / 1000.0));
  }
  return p;
}

const ComparedModel& Entry(const ModelComparison& c, const std::string& name) {
  for (const ComparedModel& m : c.models) {
    if (m.model->name == name) return m;
  }
  throw std::runtime_error("no model " + name);
}

TEST(CompareModels, TheGlassesOwnFormulaIsFoundAgainAndWins) {
  const Pairs glass = Glass(400, 1600, 80);
  const ModelComparison c = CompareModels(glass.Data(), XUnit::kNanometre, nullptr, {});
  ASSERT_EQ(c.models.size(), DispersionModels().size());
  ASSERT_EQ(c.ranking.size(), DispersionModels().size());
  ASSERT_GE(c.best, 0);
  EXPECT_EQ(c.models[static_cast<std::size_t>(c.best)].model->name, "sellmeier3");
  const ComparedModel& s3 = Entry(c, "sellmeier3");
  EXPECT_LT(s3.m0, 1e-12);
  for (int t = 0; t < 3; ++t) {
    EXPECT_NEAR(s3.fit.p[static_cast<std::size_t>(t)], kB[t], 1e-6 * kB[t]);
    EXPECT_NEAR(s3.fit.p[static_cast<std::size_t>(3 + t)], kC[t], 1e-6 * kC[t]);
  }
  // n_d and ν_d of the catalogue: 1.51680 and 64.17.
  ASSERT_TRUE(s3.has_abbe);
  EXPECT_NEAR(s3.nd.value, NBk7(0.5875618), 1e-12);
  EXPECT_NEAR(s3.vd.value, 64.17, 0.01);
  // Hartmann's formula is far off: its residuals run in waves.
  const ComparedModel& h = Entry(c, "hartmann");
  EXPECT_GT(h.delta_aicc, 1000.0);
  ASSERT_TRUE(h.tests.runs_test);
  EXPECT_LT(h.tests.runs_p, 1e-6);
  EXPECT_LT(h.tests.durbin_watson, 0.1);
  // The weights sum to 1 and follow the ranking; Δ is 0 for the best.
  double total = 0.0;
  for (std::size_t r = 0; r < c.ranking.size(); ++r) {
    const ComparedModel& m = c.models[c.ranking[r]];
    total += m.weight;
    if (r > 0) {
      EXPECT_GE(m.aicc, c.models[c.ranking[r - 1]].aicc);
    }
  }
  EXPECT_NEAR(total, 1.0, 1e-15);
  EXPECT_EQ(s3.delta_aicc, 0.0);
}

// A bound on the iterations holds for every stage of the comparison's fits in n: on the exact
// curve of a three-term glass the Sellmeier fit converges to the rounding of the curve's
// numbers, and bounded to two steps it takes no more (the search over the poles in n² has
// brought it close, and the projection's steps in n count among them).
TEST(CompareModels, ABoundOnTheIterationsHoldsForEveryFit) {
  const double b[3] = {1.2, 0.3, 0.9};
  const double c[3] = {0.008, 0.03, 90.0};
  Pairs glass;
  for (int i = 0; i < 60; ++i) {
    const double nm = 400.0 + 20.0 * i;
    const double l2 = nm * nm / 1e6;
    double n2 = 1.0;
    for (int t = 0; t < 3; ++t) n2 += b[t] * l2 / (l2 - c[t]);
    glass.x.push_back(nm);
    glass.n.push_back(std::sqrt(n2));
  }
  const ModelComparison free = CompareModels(glass.Data(), XUnit::kNanometre, nullptr, {});
  CompareOptions bounded;
  bounded.max_iterations = 2;
  const ModelComparison short_of_it =
      CompareModels(glass.Data(), XUnit::kNanometre, nullptr, bounded);
  for (const ComparedModel& m : short_of_it.models) {
    SCOPED_TRACE(m.model->name);
    EXPECT_LE(m.fit.iterations, 2);
  }
  const ComparedModel& s3 = Entry(free, "sellmeier3");
  EXPECT_LT(s3.m0, 1e-12);
  EXPECT_TRUE(s3.converged);
  EXPECT_LT(Entry(short_of_it, "sellmeier3").m0, 1e-12);
  // The linear formulas take one step either way.
  EXPECT_EQ(Entry(short_of_it, "cauchy").ss, Entry(free, "cauchy").ss);
}

// Eight pairs of water, five decimals: the three-term formula's six B and C have no full-rank
// Jacobian at the lowest sum the search finds. The formula keeps that sum (an independent
// bounded search, tests/reference/sellmeier_search.py, reaches 3.6296e-9), says why it did not
// converge, and marks every parameter as not determined, without mean errors.
TEST(CompareModels, AFormulaTheDataDoNotDetermineKeepsItsSum) {
  const Pairs water{{0.3624, 0.4492, 0.4630, 0.5920, 0.6547, 0.6720, 0.6819, 0.9034},
                    {1.3478, 1.3397, 1.3388, 1.3333, 1.3316, 1.3311, 1.3309, 1.3269},
                    {}};
  const ModelComparison c = CompareModels(water.Data(), XUnit::kMicrometre, nullptr, {});
  const ComparedModel& s3 = Entry(c, "sellmeier3");
  ASSERT_TRUE(s3.skipped.empty()) << s3.skipped;
  EXPECT_LE(s3.ss, 3.6296e-9);
  EXPECT_FALSE(s3.converged);
  EXPECT_NE(s3.not_converged.find("do not determine"), std::string::npos) << s3.not_converged;
  for (std::size_t j = 0; j < 6; ++j) {
    SCOPED_TRACE(j);
    EXPECT_TRUE(s3.undetermined[j]);
    EXPECT_FALSE(std::isfinite(s3.errors[j]));
  }
}

TEST(CompareModels, HartmannsFormulaOnItsOwnCurve) {
  Pairs p;
  for (int i = 0; i < 30; ++i) {
    const double x = 400.0 + 10.0 * i;
    p.x.push_back(x);
    // Residuals of ±1e-7 in turn around the curve, so that every sum is above 0.
    p.n.push_back(1.5 + 7.6 / (x - 160.0) + (i % 2 == 0 ? 1e-7 : -1e-7));
  }
  const ModelComparison c = CompareModels(p.Data(), XUnit::kNanometre, nullptr, {});
  const ComparedModel& h = Entry(c, "hartmann");
  ASSERT_TRUE(h.skipped.empty());
  EXPECT_NEAR(h.fit.p[0], 1.5, 1e-6);
  EXPECT_NEAR(h.fit.p[2], 160.0, 0.05);
  EXPECT_NEAR(h.m0, 1e-7, 1e-8);
  EXPECT_EQ(h.tests.runs, 30);  // alternating: as many runs as residuals
  const ResidualTests again = TestFitResiduals(HartmannModel(), h.fit.p, p.Data());
  EXPECT_EQ(again.runs, 30);
  EXPECT_EQ(again.durbin_watson, h.tests.durbin_watson);
  EXPECT_GT(h.tests.durbin_watson, 3.5);
  EXPECT_NEAR(h.residual_rms, 1e-7, 1e-8);
}

// Parameters the data do not determine are marked, and the formula is ranked all the same:
// over the visible range, with n to five decimals, a three-term Sellmeier formula or Schott's
// six terms leave some of their parameters free (errors larger than the values, or
// correlations of ±1), while every parameter of the three-parameter formulas is determined.
TEST(CompareModels, ParametersTheDataDoNotDetermineAreMarked) {
  Pairs visible = Glass(400, 700, 16);
  for (double& n : visible.n) n = std::round(n * 1e5) / 1e5;
  const ModelComparison c = CompareModels(visible.Data(), XUnit::kNanometre, nullptr, {});
  const auto marked = [](const ComparedModel& m) {
    std::size_t count = 0;
    for (std::size_t j = 0; j < m.model->k; ++j) count += m.undetermined[j] ? 1 : 0;
    return count;
  };
  EXPECT_GT(marked(Entry(c, "schott")), 0u);
  EXPECT_GT(marked(Entry(c, "sellmeier3")), 0u);
  EXPECT_TRUE(Entry(c, "sellmeier3").skipped.empty());
  EXPECT_EQ(c.ranking.size(), DispersionModels().size());
  for (const char* name : {"hartmann", "cauchy", "conrady"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(marked(Entry(c, name)), 0u);
  }
}

// A formula of k parameters needs k + 2 pairs; the others need the unit of x.
TEST(CompareModels, SkippedFormulasAndTheirReasons) {
  struct Case {
    std::size_t pairs;
    XUnit unit;
    std::size_t most_k;  // the formulas of at most this many parameters are fitted
  };
  const Case cases[] = {
      {4, XUnit::kNanometre, 0},  // none: Hartmann's formula and the linear ones from 5 on
      {5, XUnit::kNanometre, 3},
      {7, XUnit::kNanometre, 4},  // two Sellmeier terms from 6 on
      {8, XUnit::kNanometre, kMostParameters},
      {20, XUnit::kUnknown, kMostParameters},  // Hartmann's alone
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.pairs) + " pairs");
    const Pairs glass = Glass(400, 1000, k.pairs);
    const ModelComparison c = CompareModels(glass.Data(), k.unit, nullptr, {});
    ASSERT_EQ(c.models.size(), DispersionModels().size());
    std::size_t fitted = 0;
    for (const ComparedModel& m : c.models) {
      SCOPED_TRACE(std::string(m.model->name));
      const bool expected = m.model->k <= k.most_k &&
                            (k.unit != XUnit::kUnknown || m.model->kind == FitKind::kHartmann);
      fitted += expected ? 1 : 0;
      EXPECT_EQ(m.skipped.empty(), expected) << m.skipped;
      if (!expected && k.unit != XUnit::kUnknown) {
        EXPECT_EQ(m.skipped,
                  "fewer than " + std::to_string(m.model->k + 2) + " pairs (AICc needs k + 2)");
      }
      if (!expected && k.unit == XUnit::kUnknown) {
        EXPECT_NE(m.skipped.find("unit of x unknown"), std::string::npos);
      }
      if (expected) {
        EXPECT_EQ(m.has_abbe, k.unit != XUnit::kUnknown);
      }
    }
    EXPECT_EQ(c.ranking.size(), fitted);
    EXPECT_EQ(c.best < 0, fitted == 0);
  }
}

// The tests on the residuals take them in order of x, whatever the order of the file.
TEST(CompareModels, PairsInAnyOrderAreJudgedInOrderOfX) {
  const Pairs sorted = Glass(400, 700, 40);
  Pairs shuffled;
  for (std::size_t i = 0; i < 40; ++i) {
    const std::size_t j = (i * 17) % 40;
    shuffled.x.push_back(sorted.x[j]);
    shuffled.n.push_back(sorted.n[j]);
  }
  const ModelComparison a = CompareModels(sorted.Data(), XUnit::kNanometre, nullptr, {});
  const ModelComparison b = CompareModels(shuffled.Data(), XUnit::kNanometre, nullptr, {});
  for (std::size_t m = 0; m < 3; ++m) {  // the linear formulas and Hartmann's
    SCOPED_TRACE(std::string(a.models[m].model->name));
    EXPECT_EQ(a.models[m].tests.runs, b.models[m].tests.runs);
    EXPECT_NEAR(a.models[m].tests.durbin_watson, b.models[m].tests.durbin_watson, 1e-6);
    EXPECT_NEAR(a.models[m].ss, b.models[m].ss, 1e-9 * a.models[m].ss);
  }
  EXPECT_EQ(OrderOfX(sorted.x).size(), 0u);  // in order already: no permutation
  const std::vector<std::size_t> order = OrderOfX(shuffled.x);
  ASSERT_EQ(order.size(), 40u);
  for (std::size_t i = 1; i < 40; ++i) EXPECT_LT(shuffled.x[order[i - 1]], shuffled.x[order[i]]);
  // Equal x keep the file's order.
  const std::vector<double> ties = {2.0, 1.0, 2.0, 1.0};
  EXPECT_EQ(OrderOfX(ties), (std::vector<std::size_t>{1, 3, 0, 2}));
}

// Large tables are put in order through buckets of x, each sorted on its own core: the order
// is the one a stable sort gives, with many equal x, infinities and NaN (last) among them.
TEST(CompareModels, OrderOfXIsTheStableSortsOrder) {
  std::uint64_t state = 12345;
  const auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state >> 33;
  };
  for (const std::size_t size :
       {std::size_t{2}, std::size_t{300}, std::size_t{70000}, std::size_t{300000}}) {
    for (const int kind : {0, 1, 2}) {  // spread, few distinct values, odd values among them
      SCOPED_TRACE("size " + std::to_string(size) + ", kind " + std::to_string(kind));
      std::vector<double> x(size);
      for (double& v : x) {
        const auto r = next();
        v = kind == 1 ? static_cast<double>(r % 7)
                      : 380.0 + static_cast<double>(r % 680000) / 1000.0;
        if (kind == 2 && r % 97 == 0) {
          const double odd[] = {NAN, INFINITY, -INFINITY, -0.0, 0.0, 1e300};
          v = odd[(r / 97) % 6];
        }
      }
      if (size > 2) x[0] = x[1] + 1.0;  // not in order
      std::vector<std::size_t> expected(size);
      for (std::size_t i = 0; i < size; ++i) expected[i] = i;
      std::stable_sort(expected.begin(), expected.end(), [&x](std::size_t a, std::size_t b) {
        return std::isnan(x[b]) ? !std::isnan(x[a]) : x[a] < x[b];
      });
      const std::vector<std::size_t> order = OrderOfX(x);
      if (std::is_sorted(expected.begin(), expected.end())) {
        EXPECT_TRUE(order.empty());
      } else {
        EXPECT_EQ(order, expected);
      }
    }
  }
}

// With uncertainties the models are ranked by χ², and the covariance is (Jᵀ W J)⁻¹.
TEST(CompareModels, UncertaintiesTakeThePlaceOfTheScatter) {
  Pairs glass = Glass(400, 1000, 30);
  for (std::size_t i = 0; i < glass.n.size(); ++i) glass.n[i] += (i % 3 == 0 ? 2e-6 : -1e-6);
  const ModelComparison plain = CompareModels(glass.Data(), XUnit::kNanometre, nullptr, {});
  glass.sigma.assign(glass.n.size(), 2e-6);
  const ModelComparison weighted = CompareModels(glass.Data(), XUnit::kNanometre, nullptr, {});
  EXPECT_FALSE(plain.weighted);
  EXPECT_TRUE(weighted.weighted);
  const ComparedModel& a = Entry(plain, "cauchy");
  const ComparedModel& b = Entry(weighted, "cauchy");
  EXPECT_NEAR(b.ss, a.ss / 4e-12, 1e-9 * b.ss);  // χ² = ss / sigma²
  EXPECT_NEAR(b.aicc, b.ss + 6.0 + 24.0 / 26.0, 1e-9 * std::fabs(b.aicc));
  EXPECT_NEAR(b.bic, b.ss + 3.0 * std::log(30.0), 1e-9 * std::fabs(b.bic));
  // Equal weights: the same parameters; errors from sigma itself rather than from m0.
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_NEAR(b.fit.p[j], a.fit.p[j], 1e-9 * std::fabs(a.fit.p[j]));
    EXPECT_NEAR(b.errors[j] / a.errors[j], 2e-6 / a.m0, 1e-9);
  }
}

TEST(InformationCriteria, WorkedExample) {
  // N = 10, k = 3, ss = 1e-8: 10 ln(1e-9) + 6 + 24 / 6 and 10 ln(1e-9) + 3 ln 10.
  EXPECT_NEAR(InformationCriterionAicc(1e-8, 10, 3, false), 10 * std::log(1e-9) + 10.0, 1e-12);
  EXPECT_NEAR(InformationCriterionBic(1e-8, 10, 3, false), 10 * std::log(1e-9) + 3 * std::log(10.0),
              1e-12);
  EXPECT_DOUBLE_EQ(InformationCriterionAicc(12.5, 10, 3, true), 12.5 + 10.0);
}

}  // namespace
}  // namespace hartmann
