/*
 * Checks the fit behind the report from its iterations to the values derived from the result.
 * FitToConvergence is held against the interactive program's own steps, ComputeStartValues,
 * RunAdjustmentIteration and EstimateMeanErrors, bit for bit. The run it returns then feeds the
 * later stages: FindNoFitReason explains a run without a fit, and ComputeCovariance turns the sums
 * of the last iteration into errors and correlations. Cycle detection, correlations and derived
 * values are also tested alone, on small inputs whose results can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "adjustment/compute_start_values.h"
#include "adjustment/estimate_mean_errors.h"
#include "adjustment/run_adjustment_iteration.h"
#include "fit/covariance.h"
#include "fit/derived_values.h"
#include "fit/fit_to_convergence.h"
#include "fit/no_fit_reason.h"
#include "fit/parameter_cycle.h"
#include "table_fixtures.h"

namespace hartmann {
namespace {

using testing::MakeTable;

// examples/n-bk7.csv
const testing::Pairs kNBk7 = {{400, 1.53085f}, {420, 1.52839f}, {440, 1.52627f}, {460, 1.52443f},
                              {480, 1.52283f}, {500, 1.52141f}, {520, 1.52016f}, {540, 1.51904f},
                              {560, 1.51803f}, {580, 1.51712f}, {600, 1.51629f}, {620, 1.51554f},
                              {640, 1.51485f}, {660, 1.51421f}, {680, 1.51361f}, {700, 1.51306f}};
// These pairs lie on n = 1.5 + 20 / (x - 100) up to float rounding: x = 200 gives 1.5 + 20 / 100 =
// 1.7, and x = 500 gives 1.5 + 20 / 400 = 1.55. The residuals are therefore little more than
// rounding.
const testing::Pairs kWorkedExample = {{200, 1.7f}, {300, 1.6f}, {400, 1.5666667f}, {500, 1.55f}};
// The first, middle and last pair lie on n = 1 + 1 / x, and the third pair at its pole.
const testing::Pairs kPairOnThePole = {{1, 2}, {2, 1.5f}, {0, 5}, {3, 1.3f}, {4, 1.25f}};

// Comparing bit patterns is stricter than ==: it tells 0.0f from -0.0f, and it lets a NaN match a
// NaN of the same bits.
std::uint32_t Bits(float v) {
  return std::bit_cast<std::uint32_t>(v);
}

void ExpectSameBits(const ModelParameters& a, const ModelParameters& b) {
  EXPECT_EQ(Bits(a.n0), Bits(b.n0));
  EXPECT_EQ(Bits(a.c), Bits(b.c));
  EXPECT_EQ(Bits(a.x0), Bits(b.x0));
}

// A fixed count k must give exactly what k single steps give, so a change in the order of the
// float operations in either path shows up here.
TEST(FitToConvergence, IterationKIsTheInteractiveProgramsIterationK) {
  const MeasurementTable table = MakeTable(kNBk7);
  ModelParameters p = ComputeStartValues(table);
  // The loop goes past iteration 5, where this table converges, because a fixed count must run in
  // full and end as kIterationsRun even when the parameters no longer change.
  for (std::int64_t k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    // This call moves p on in place, so p carries over from one k to the next, while
    // FitToConvergence below starts afresh from the start values each time.
    const IterationResult result = RunAdjustmentIteration(table, p);
    const MeanErrors m = EstimateMeanErrors(result, table.count);
    const FitRun run = FitToConvergence(table, k, 100);
    EXPECT_EQ(run.end, FitEnd::kIterationsRun);
    EXPECT_EQ(run.iterations, k);
    ExpectSameBits(run.parameters, p);
    EXPECT_EQ(Bits(run.mean_errors.m_n0), Bits(m.m_n0));
    EXPECT_EQ(Bits(run.mean_errors.m_x0), Bits(m.m_x0));
    EXPECT_EQ(Bits(run.last_iteration.vv), Bits(result.vv));
  }
}

// A count of 0 asks for a run until the parameters repeat; the third argument is then the limit on
// iterations.
TEST(FitToConvergence, EndsWhenTheParametersStay) {
  // Iteration 5 leaves the parameters of iteration 4.
  const FitRun run = FitToConvergence(MakeTable(kNBk7), 0, 100);
  EXPECT_EQ(run.end, FitEnd::kConverged);
  EXPECT_EQ(run.iterations, 5);
  // A cycle of length 1 is a fixed point: the last parameters equal those of the iteration before.
  EXPECT_EQ(run.cycle, 1);
  // The repeat is only seen in iteration 5, so a limit of 4 stops one short and counts as not
  // converged, although the parameters are already final.
  EXPECT_EQ(FitToConvergence(MakeTable(kNBk7), 0, 4).end, FitEnd::kNotConverged);
  EXPECT_EQ(FitToConvergence(MakeTable(kNBk7), 0, 4).iterations, 4);
}

TEST(FitToConvergence, ParametersThatAreNotFiniteEndTheFitAtOnce) {
  // Collinear start points: the start values are infinite, no iteration runs.
  const FitRun collinear =
      FitToConvergence(MakeTable({{1, 1}, {2, 2}, {2.5f, 2.5f}, {3, 3}}), 0, 100);
  EXPECT_EQ(collinear.end, FitEnd::kNoFit);
  EXPECT_EQ(collinear.iterations, 0);
  // A pair on the start values' pole x0 = 0: the first iteration gives NaN.
  const FitRun pole = FitToConvergence(MakeTable(kPairOnThePole), 0, 100);
  EXPECT_EQ(pole.end, FitEnd::kNoFit);
  EXPECT_EQ(pole.iterations, 1);
}

// Each row fails for one cause. The line is the one-based number of the offending pair, as in the
// NaN row where the second pair gives 2, and 0 when no single pair is to blame.
TEST(NoFitReason, NamesWhyThereIsNoFit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* name;
    testing::Pairs pairs;
    NoFitCause cause;
    std::int64_t line;
  };
  const Row rows[] = {
      {"two pairs", {{400, 1.6f}, {500, 1.5f}}, NoFitCause::kTooFewPairs, 0},
      {"all x equal",
       {{500, 1.5f}, {500, 1.6f}, {500, 1.7f}, {500, 1.8f}},
       NoFitCause::kAllXEqual,
       0},
      {"NaN",
       {{400, 1.6f}, {450, nan}, {500, 1.55f}, {600, 1.52f}},
       NoFitCause::kValueNotFinite,
       2},
      {"collinear", {{1, 1}, {2, 2}, {2.5f, 2.5f}, {3, 3}}, NoFitCause::kStartValues, 0},
      {"first and last same x",
       {{400, 1.6f}, {500, 1.5f}, {550, 1.55f}, {400, 1.52f}},
       NoFitCause::kStartValues,
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const MeasurementTable table = MakeTable(row.pairs);
    const FitRun run = FitToConvergence(table, 0, 100);
    // The reason is only sought for a run that ended without a fit, so this must hold before
    // FindNoFitReason is asked.
    ASSERT_EQ(run.end, FitEnd::kNoFit);
    const NoFitReason reason = FindNoFitReason(table, run);
    EXPECT_EQ(reason.cause, row.cause);
    EXPECT_EQ(reason.line, row.line);
  }
  // Here the pairs and the start values are finite and only the iteration breaks down, so the
  // reason must also carry the number of that iteration.
  const MeasurementTable pole = MakeTable(kPairOnThePole);
  const FitRun run = FitToConvergence(pole, 0, 100);
  EXPECT_EQ(FindNoFitReason(pole, run).cause, NoFitCause::kIterationNotFinite);
  EXPECT_EQ(FindNoFitReason(pole, run).iteration, run.iterations);
}

// The distance is counted in representable floats. Both zeros share one place, so from the
// smallest negative to the smallest positive subnormal it is two steps, with zero between them.
TEST(ParameterCycle, FloatSteps) {
  EXPECT_EQ(FloatSteps(1.0f, 1.0f), 0);
  EXPECT_EQ(FloatSteps(1.0f, std::nextafter(1.0f, 2.0f)), 1);
  EXPECT_EQ(FloatSteps(0.0f, -0.0f), 0);
  EXPECT_EQ(FloatSteps(-std::numeric_limits<float>::denorm_min(),
                       std::numeric_limits<float>::denorm_min()),
            2);
}

// The length found when the last of the parameters is added after the others.
std::int64_t CycleAfter(const std::vector<ModelParameters>& sequence) {
  ParameterHistory history;
  std::int64_t found = 0;
  // Each call overwrites the last, so a cycle that closes earlier in the sequence is not reported.
  // In {b, a, b, c, a} the second b closes a cycle of 2, but the result is the 3 found for the
  // final a.
  for (const ModelParameters& p : sequence) found = AddAndFindCycle(history, p);
  return found;
}

TEST(ParameterCycle, FixedPointsAndCyclesOfTheLastBits) {
  const ModelParameters a{1.5f, 20.0f, 100.0f};
  const ModelParameters b{1.5f, std::nextafter(20.0f, 21.0f), 100.0f};
  // c lies one float from b in x0, and one float from a in both c and x0, so a, b and c together
  // form a cycle in the last bits.
  ModelParameters c = b;
  c.x0 = std::nextafter(100.0f, 0.0f);
  ModelParameters far = a;
  far.x0 = 100.5f;  // 65536 floats away
  ModelParameters negative_zero = a;
  negative_zero.n0 = -0.0f;
  ModelParameters positive_zero = a;
  positive_zero.n0 = 0.0f;

  // One float apart is not a return: closing a cycle needs identical bits, and nearness matters
  // only for the members in between.
  EXPECT_EQ(CycleAfter({a, b}), 0);
  EXPECT_EQ(CycleAfter({a, a}), 1);
  EXPECT_EQ(CycleAfter({a, b, a}), 2);
  EXPECT_EQ(CycleAfter({a, far, a}), 2);  // a two-cycle counts however wide
  EXPECT_EQ(CycleAfter({a, b, c, a}), 3);
  EXPECT_EQ(CycleAfter({a, far, b, a}), 0);   // a longer one only within a few floats
  EXPECT_EQ(CycleAfter({b, a, b, c, a}), 3);  // the shortest cycle that closes
  EXPECT_EQ(CycleAfter({positive_zero, negative_zero}), 0);  // bit for bit

  // The loop adds kLongestCycle + 1 different parameters, each one float further in c, so the
  // spread stays small and the length alone decides the result.
  std::vector<ModelParameters> long_cycle;
  ModelParameters p = a;
  for (int k = 0; k <= kLongestCycle; ++k) {
    long_cycle.push_back(p);
    p.c = std::nextafter(p.c, 30.0f);
  }
  long_cycle.push_back(a);  // a cycle of kLongestCycle + 1: too long
  EXPECT_EQ(CycleAfter(long_cycle), 0);
  // Dropping the first entry and making the last equal to the new front brings the repeat one step
  // closer, to exactly kLongestCycle.
  long_cycle.erase(long_cycle.begin());
  long_cycle.back() = long_cycle.front();
  EXPECT_EQ(CycleAfter(long_cycle), kLongestCycle);
}

TEST(Covariance, TheDiagonalGivesBackTheMeanErrors) {
  for (const testing::Pairs& pairs : {kNBk7, kWorkedExample}) {
    const MeasurementTable table = MakeTable(pairs);
    const FitRun run = FitToConvergence(table, 0, 100);
    ASSERT_EQ(run.end, FitEnd::kConverged);
    const Covariance v = ComputeCovariance(run.last_iteration, table.count);
    // The mean errors come from the pivots of the float elimination, C from the double
    // inverse of the same float sums: the two agree to the floats' precision.
    EXPECT_NEAR(std::sqrt(v.c.m[0][0]) / run.mean_errors.m_n0, 1.0, 1e-5);
    EXPECT_NEAR(std::sqrt(v.c.m[1][1]) / run.mean_errors.m_c, 1.0, 1e-5);
    EXPECT_NEAR(std::sqrt(v.c.m[2][2]) / run.mean_errors.m_x0, 1.0, 1e-5);
    // Three parameters are fitted, so the sum of squares is divided by the pairs beyond three: 13
    // for the 16 pairs of kNBk7, 1 for the 4 of kWorkedExample.
    EXPECT_NEAR(v.m0 * v.m0, run.last_iteration.vv / (table.count - 3.0), 1e-20);
  }
}

TEST(Covariance, TheInverseOfTheNormalMatrix) {
  const MeasurementTable table = MakeTable(kNBk7);
  const FitRun run = FitToConvergence(table, 0, 100);
  const IterationResult& r = run.last_iteration;
  // The matrix is symmetric, so six sums fill all nine places; a11 is kept outside the other sums.
  const double n[3][3] = {{r.a11, r.sums.a12, r.sums.a13},
                          {r.sums.a12, r.sums.a22, r.sums.a23},
                          {r.sums.a13, r.sums.a23, r.sums.a33}};
  const Covariance v = ComputeCovariance(r, table.count);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double product = 0.0;
      // Row i of the normal matrix times column j of the inverse must give the unit matrix, which
      // checks the inverse without a second way of computing it.
      for (int k = 0; k < 3; ++k) product += n[i][k] * v.inverse.m[k][j];
      EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-6) << i << ", " << j;
    }
  }
  // The correlation can be taken from the inverse without m0, since that factor scales numerator
  // and denominator alike and cancels.
  EXPECT_NEAR(v.n0_c, v.inverse.m[0][1] / std::sqrt(v.inverse.m[0][0] * v.inverse.m[1][1]), 1e-15);
  EXPECT_GT(v.n0_c, -1.0);
  EXPECT_LT(v.n0_c, 1.0);
}

// A correlation is one of a covariance, which is positive definite: from an inverse that is
// not (float sums of a fit that runs away), one beyond ±1 is not determined. The inverses are
// worked by hand.
TEST(Covariance, CorrelationsOnlyFromAPositiveDefiniteInverse) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double third = 1.0 / 3.0;
  struct Row {
    const char* name;
    double n[3][3];        // the normal matrix
    double inverse[3][3];  // its inverse
    double n0_c, n0_x0, c_x0;
  };
  // In the first row n0_c is -0.5 / sqrt(0.75 * 1) = -1 / sqrt(3). In the second it would be (2/3)
  // / (1/3) = 2, so NaN is expected, although the positive diagonal alone gives no sign of
  // trouble; the zero entries still give correlations of 0.
  const Row rows[] = {
      {"positive definite",
       {{2, 1, 0}, {1, 2, 1}, {0, 1, 2}},
       {{0.75, -0.5, 0.25}, {-0.5, 1, -0.5}, {0.25, -0.5, 0.75}},
       -1 / std::sqrt(3.0),
       third,
       -1 / std::sqrt(3.0)},
      {"indefinite, positive diagonal",
       {{-1, 2, 0}, {2, -1, 0}, {0, 0, 3}},
       {{third, 2 * third, 0}, {2 * third, third, 0}, {0, 0, third}},
       nan,
       0,
       0},
  };
  // NaN compares unequal to everything, itself included, so an expected NaN needs its own branch.
  const auto expect = [](double actual, double expected) {
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(actual)) << actual;
    } else {
      EXPECT_NEAR(actual, expected, 1e-15);
    }
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    IterationResult r;
    r.a11 = static_cast<float>(row.n[0][0]);
    r.sums.a12 = static_cast<float>(row.n[0][1]);
    r.sums.a13 = static_cast<float>(row.n[0][2]);
    r.sums.a22 = static_cast<float>(row.n[1][1]);
    r.sums.a23 = static_cast<float>(row.n[1][2]);
    r.sums.a33 = static_cast<float>(row.n[2][2]);
    // With 4 pairs this makes m0 squared 1 / (4 - 3) = 1, so the covariance equals the inverse.
    r.vv = 1.0f;
    // CovarianceOfFit takes a 6 by 6 array; the three parameters fill its upper left corner and
    // the rest stays zero.
    double inverse[6][6] = {};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) inverse[i][j] = row.inverse[i][j];
    }
    // Both ways to a covariance, from the float sums and from a ready inverse, must follow the
    // same rule for correlations.
    for (const Covariance& v : {ComputeCovariance(r, 4), CovarianceOfFit(inverse, 1.0, 4, 1.0)}) {
      expect(v.n0_c, row.n0_c);
      expect(v.n0_x0, row.n0_x0);
      expect(v.c_x0, row.c_x0);
    }
  }
}

// Two iterations of a file with one n of 11327 (a comma typed for the decimal point) leave
// float sums whose inverse is not positive definite: no correlation beyond ±1 comes of it.
TEST(Covariance, AFitThatRunsAwayGivesNoCorrelationBeyondOne) {
  const MeasurementTable table = MakeTable({{404.6561f, 1.53024f},
                                            {435.8343f, 1.52668f},
                                            {479.9914f, 1.52283f},
                                            {486.1327f, 1.52238f},
                                            {546.074f, 11327},
                                            {546.074f, 1.51872f},
                                            {587.5618f, 1},
                                            {656.2725f, 1.51432f},
                                            {706.5188f, 1.51289f}});
  const FitRun run = FitToConvergence(table, 2, 100);
  const Covariance v = ComputeCovariance(run.last_iteration, table.count);
  for (const double correlation : {v.n0_c, v.n0_x0, v.c_x0}) {
    // NaN is tested first because a comparison with it is false, and an undetermined correlation
    // is a valid outcome here.
    EXPECT_TRUE(std::isnan(correlation) || std::fabs(correlation) <= 1.0) << correlation;
  }
}

TEST(DerivedValues, ErrorsFollowTheGradient) {
  Covariance v;
  v.c.m[0][0] = 4e-10;
  v.c.m[1][1] = 1e-4;
  v.c.m[2][2] = 0.25;
  const double g[3] = {1.0, 2.0, -3.0};
  // Only the diagonal is set, so the variance is the sum of each squared gradient component times
  // its entry, and the sign of -3 drops out.
  EXPECT_DOUBLE_EQ(PropagatedError(v, g), std::sqrt(4e-10 + 4 * 1e-4 + 9 * 0.25));

  const ModelParameters p{1.5f, 20.0f, 100.0f};
  // At x = 300 the distance to the pole is 200, so n = 1.5 + 20 / 200 = 1.6. The derivative by x0
  // is positive, since moving the pole towards x makes the fraction larger.
  const DerivedValue n = IndexAt(p, v, 300.0);
  EXPECT_DOUBLE_EQ(n.value, 1.5 + 20.0 / 200.0);
  EXPECT_DOUBLE_EQ(n.gradient[0], 1.0);
  EXPECT_DOUBLE_EQ(n.gradient[1], 1.0 / 200.0);
  EXPECT_DOUBLE_EQ(n.gradient[2], 20.0 / 200.0 / 200.0);
}

TEST(DerivedValues, TheAbbeNumbersGradientByTheChainRule) {
  Covariance v;
  DerivedValue d{1.5168, 0.0, {1.0, 0.0024, 5e-5}};
  DerivedValue f{1.5224, 0.0, {1.0, 0.0031, 8e-5}};
  DerivedValue c{1.5143, 0.0, {1.0, 0.0020, 4e-5}};
  const DerivedValue nu = AbbeNumber(d, f, c, v);
  // This is 0.5168 / 0.0081, about 63.8.
  EXPECT_DOUBLE_EQ(nu.value, (1.5168 - 1.0) / (1.5224 - 1.5143));
  // Each component against a central difference of (nd - 1) / (nF - nC) along it.
  const auto abbe = [](double nd, double nf, double nc) { return (nd - 1.0) / (nf - nc); };
  // Each parameter shifts all three indices at once, each by its own gradient component, so the
  // step must move d, f and c together. For i = 2, h is 1e-6 / 8e-5 = 0.0125.
  for (int i = 0; i < 3; ++i) {
    // A step that moves the indices by about 1e-6.
    const double h = 1e-6 / std::fmax(std::fabs(d.gradient[i]), std::fabs(f.gradient[i]));
    const double slope = (abbe(d.value + h * d.gradient[i], f.value + h * f.gradient[i],
                               c.value + h * c.gradient[i]) -
                          abbe(d.value - h * d.gradient[i], f.value - h * f.gradient[i],
                               c.value - h * c.gradient[i])) /
                         (2 * h);
    // The tolerance is relative to the slope, with a small absolute part so that a slope near zero
    // does not demand an exact match.
    EXPECT_NEAR(nu.gradient[i], slope, 1e-6 * std::fabs(slope) + 1e-9) << i;
  }
}

}  // namespace
}  // namespace hartmann
