#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "fit/derived.h"
#include "fit/model.h"
#include "fit/models.h"

namespace hartmann {
namespace {

double IndexOf(const Model& model, const Parameters& p, double x) {
  double n = 0.0;
  model.evaluate(p, std::span<const double>(&x, 1), &n, nullptr);
  return n;
}

// One row a formula, in the order of the table: its name, parameters and how it is fitted,
// and parameters that describe a real glass (λ in µm; Hartmann's in nm) with n at x worked out
// by hand from the formula as printed (n as written, in Python).
struct FormulaRow {
  std::string name;
  std::size_t k;
  FitKind kind;
  Parameters p;
  double x;
  double n;
};

const FormulaRow kFormulaRows[] = {
    {"hartmann", 3, FitKind::kHartmann, {1.498968, 7.585, 162.13}, 587.5618, 1.5167969446157998},
    {"cauchy", 3, FitKind::kLinear, {1.5046, 0.00420, 2.5e-5}, 0.5875618, 1.5169756038798605},
    {"conrady", 3, FitKind::kLinear, {1.4983, 0.0094, 0.00037}, 0.4861327, 1.52225541002081},
    {"schott",
     6,
     FitKind::kLinearSquare,
     {2.2718929, -0.010108077, 0.010592509, 0.00020816965, -7.6472538e-06, 4.9240991e-07},
     0.6562725,
     1.514323051735776},
    {"sellmeier2", 4, FitKind::kPoles, {1.2, 0.009, 0.3, 0.05}, 0.45, 1.6291637760599997},
    {"sellmeier3",
     6,
     FitKind::kPoles,
     {1.03961212, 0.231792344, 1.01046945, 0.00600069867, 0.0200179144, 103.560653},
     1.55,
     1.5006520430195947},
    {"herzberger",
     6,
     FitKind::kLinear,
     {1.5, 0.004, 0.0001, -0.002, 1e-4, -1e-6},
     0.5875618,
     1.5129243107226542},
};

TEST(DispersionModels, TheTableHoldsTheFormulasInOrder) {
  ASSERT_EQ(DispersionModels().size(), std::size(kFormulaRows));
  std::set<std::string> colours;
  for (std::size_t m = 0; m < std::size(kFormulaRows); ++m) {
    const FormulaRow& row = kFormulaRows[m];
    SCOPED_TRACE(row.name);
    const Model& model = DispersionModels()[m];
    EXPECT_EQ(model.name, row.name);
    EXPECT_EQ(model.k, row.k);
    EXPECT_EQ(model.kind, row.kind);
    EXPECT_EQ(model.linear, row.kind == FitKind::kLinear);
    EXPECT_EQ(FindModel(row.name), &model);
    for (std::size_t j = 0; j < model.k; ++j) EXPECT_FALSE(model.parameter_names[j].empty());
    EXPECT_EQ(model.german.rfind("der ", 0), 0u);
    EXPECT_TRUE(colours.insert(model.colour).second) << "a colour of its own";
    EXPECT_NEAR(IndexOf(model, row.p, row.x), row.n, 2e-15);
    if (model.kind == FitKind::kLinearSquare) {
      // n² is the sum of the parameters times the terms.
      double terms[kMostParameters];
      model.square_terms(row.x, terms);
      double n2 = 0.0;
      for (std::size_t j = 0; j < model.k; ++j) n2 += row.p[j] * terms[j];
      EXPECT_NEAR(n2, row.n * row.n, 4e-15);
    }
    if (model.kind == FitKind::kPoles) {
      // Each term's B and C where its names say, every parameter once.
      std::set<std::size_t> places;
      for (std::size_t t = 0; t < model.poles.terms; ++t) {
        const std::string term = std::to_string(t + 1);
        EXPECT_EQ(model.parameter_names[model.poles.b[t]], "B" + term);
        EXPECT_EQ(model.parameter_names[model.poles.c[t]], "C" + term);
        places.insert(model.poles.b[t]);
        places.insert(model.poles.c[t]);
      }
      EXPECT_EQ(places.size(), model.k);
    }
  }
  EXPECT_EQ(&HartmannModel(), &DispersionModels()[0]);
  EXPECT_EQ(FindModel("laurent"), nullptr);
}

// Further points where the gradients are checked: each row of the table, and a Cauchy formula
// without its last term and N-BK7 in the visible.
struct ModelCase {
  std::string name;
  Parameters p;
  double x;  // where the gradient is checked
};

std::vector<ModelCase> GradientCases() {
  std::vector<ModelCase> cases;
  for (const FormulaRow& row : kFormulaRows) cases.push_back({row.name, row.p, row.x});
  cases.push_back({"cauchy", {1.5046, 0.00420, 0.0}, 0.5875618});
  cases.push_back({"sellmeier3",
                   {1.03961212, 0.231792344, 1.01046945, 0.00600069867, 0.0200179144, 103.560653},
                   0.5875618});
  return cases;
}

TEST(DispersionModels, FormulasGiveTheCataloguesIndices) {
  // N-BK7 from its Sellmeier coefficients: n_d = 1.51680 in the Schott catalogue.
  const Model& three = *FindModel("sellmeier3");
  const Parameters bk7 = {1.03961212,    0.231792344,  1.01046945,
                          0.00600069867, 0.0200179144, 103.560653};
  EXPECT_NEAR(IndexOf(three, bk7, 0.5875618), 1.51680, 5e-6);
  // The same glass as two terms when B3 is 0 and the third term is left out.
  const Model& two = *FindModel("sellmeier2");
  const Parameters two_terms = {1.03961212, 0.00600069867, 0.231792344, 0.0200179144};
  Parameters no_third = bk7;
  no_third[2] = 0.0;
  EXPECT_DOUBLE_EQ(IndexOf(two, two_terms, 0.5), IndexOf(three, no_third, 0.5));
  // Hand-computed: Cauchy 1.5 + 0.004 / 0.25 + 0.0001 / 0.0625 = 1.5176; Conrady
  // 1.5 + 0.01 / 0.5 + 0.001 / 0.5^3.5 = 1.5 + 0.02 + 0.0113137085 = 1.5313137085.
  EXPECT_DOUBLE_EQ(IndexOf(*FindModel("cauchy"), {1.5, 0.004, 0.0001}, 0.5), 1.5176);
  EXPECT_NEAR(IndexOf(*FindModel("conrady"), {1.5, 0.01, 0.001}, 0.5), 1.5313137085, 1e-10);
  // Schott: n² = 2.25 + 0.01·4 + 0.02 / 4 (λ = 2): n = √2.295.
  EXPECT_DOUBLE_EQ(IndexOf(*FindModel("schott"), {2.25, 0.01, 0.02, 0, 0, 0}, 2.0),
                   std::sqrt(2.295));
  // Below the pole of a Sellmeier term n² = 1 - 4 / 3 < 0: not a number.
  EXPECT_TRUE(std::isnan(IndexOf(two, {4.0, 0.04, 0.0, 0.0}, 0.1)));
}

// Each gradient against central differences of the model's own n.
TEST(DispersionModels, GradientsAreTheDerivativesOfN) {
  for (const ModelCase& c : GradientCases()) {
    SCOPED_TRACE(c.name + " at " + std::to_string(c.x));
    const Model& model = *FindModel(c.name);
    const double xs[3] = {c.x * 0.9, c.x, c.x * 1.1};
    double n[3];
    double jacobian[3 * kMostParameters];
    model.evaluate(c.p, std::span<const double>(xs), n, jacobian);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(n[i], IndexOf(model, c.p, xs[i]));  // a block gives what one x gives
      for (std::size_t j = 0; j < model.k; ++j) {
        const double h = 1e-6 * std::max(std::fabs(c.p[j]), 0.05);
        Parameters up = c.p, down = c.p;
        up[j] += h;
        down[j] -= h;
        const double numeric = (IndexOf(model, up, xs[i]) - IndexOf(model, down, xs[i])) / (2 * h);
        const double analytic = jacobian[model.k * i + j];
        EXPECT_NEAR(analytic, numeric, 1e-6 * std::max(std::fabs(numeric), 1e-3)) << "j " << j;
      }
    }
  }
}

// The error of n and of the Abbe number: √(gᵀ C g) with the gradient of the model, worked out
// for Cauchy's formula, whose gradient (1, λ⁻², λ⁻⁴) does not depend on the parameters.
TEST(PropagatedValues, IndexAndAbbeNumberCarryTheCovariance) {
  const Model& cauchy = *FindModel("cauchy");
  const Parameters p = {1.5, 0.004, 0.0001};
  ParameterCovariance cov;
  cov.k = 3;
  const double c[3][3] = {{4e-10, -1e-11, 2e-13}, {-1e-11, 9e-12, -3e-14}, {2e-13, -3e-14, 1e-15}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) cov.c[i][j] = c[i][j];
  const double x = 0.5;
  const double g[3] = {1.0, 4.0, 16.0};
  double gcg = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) gcg += g[i] * c[i][j] * g[j];
  const PropagatedValue n = PropagatedIndex(cauchy, p, cov, x);
  EXPECT_DOUBLE_EQ(n.value, 1.5176);
  EXPECT_NEAR(n.error, std::sqrt(gcg), 1e-12 * std::sqrt(gcg));

  // ν = (n_mid - 1) / (n_short - n_long) at three wavelengths, its gradient by differences.
  const double mid = 0.5875618, short_x = 0.4861327, long_x = 0.6562725;
  const auto nu = [&](const Parameters& q) {
    return (IndexOf(cauchy, q, mid) - 1.0) /
           (IndexOf(cauchy, q, short_x) - IndexOf(cauchy, q, long_x));
  };
  const PropagatedValue v = PropagatedAbbeNumber(PropagatedIndex(cauchy, p, cov, mid),
                                                 PropagatedIndex(cauchy, p, cov, short_x),
                                                 PropagatedIndex(cauchy, p, cov, long_x), cov);
  EXPECT_DOUBLE_EQ(v.value, nu(p));
  double numeric[3];
  for (int j = 0; j < 3; ++j) {
    const double h = 1e-7 * std::max(std::fabs(p[j]), 1e-4);
    Parameters up = p, down = p;
    up[j] += h;
    down[j] -= h;
    numeric[j] = (nu(up) - nu(down)) / (2 * h);
    EXPECT_NEAR(v.gradient[j], numeric[j], 1e-5 * std::fabs(numeric[j]));
  }
  double expected = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) expected += numeric[i] * c[i][j] * numeric[j];
  EXPECT_NEAR(v.error, std::sqrt(expected), 1e-5 * std::sqrt(expected));
}

TEST(PropagatedValues, CovarianceIsScaledByM0SquaredOnlyWithoutUncertainties) {
  LeastSquaresFit fit;
  fit.ss = 8.0;
  fit.inverse[0][0] = 3.0;
  fit.inverse[0][1] = fit.inverse[1][0] = -1.0;
  fit.inverse[1][1] = 2.0;
  fit.inverse[2][2] = 7.0;                                           // beyond k: stays out
  const ParameterCovariance equal = CovarianceOf(fit, 2, 6, false);  // m0² = 8 / 4 = 2
  EXPECT_EQ(equal.k, 2u);
  EXPECT_DOUBLE_EQ(equal.c[0][0], 6.0);
  EXPECT_DOUBLE_EQ(equal.c[1][0], -2.0);
  EXPECT_DOUBLE_EQ(equal.c[1][1], 4.0);
  EXPECT_EQ(equal.c[2][2], 0.0);
  const ParameterCovariance weighted = CovarianceOf(fit, 2, 6, true);
  EXPECT_DOUBLE_EQ(weighted.c[0][0], 3.0);
  EXPECT_DOUBLE_EQ(weighted.c[0][1], -1.0);
}

}  // namespace
}  // namespace hartmann
