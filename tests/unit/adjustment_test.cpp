#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "adjustment/compute_start_values.h"
#include "adjustment/estimate_mean_errors.h"
#include "adjustment/run_adjustment_iteration.h"
#include "table_fixtures.h"

namespace hartmann {
namespace {

using testing::MakeTable;

constexpr float kInf = std::numeric_limits<float>::infinity();

void ExpectAllNaN(const ModelParameters& p) {
  EXPECT_TRUE(std::isnan(p.n0));
  EXPECT_TRUE(std::isnan(p.c));
  EXPECT_TRUE(std::isnan(p.x0));
}

// Points on n = 1.5 + 20 / (x - 100), as closely as floats hold them.
const MeasurementTable kCurve =
    MakeTable({{200.0f, 1.7f}, {300.0f, 1.6f}, {400.0f, 1.5666667f}, {500.0f, 1.55f}});

TEST(ComputeStartValues, LaysTheModelThroughThreePointsOfACurve) {
  const ModelParameters p = ComputeStartValues(kCurve);
  EXPECT_NEAR(p.n0, 1.5, 0.001);
  EXPECT_NEAR(p.c, 20.0, 0.001 * 20);
  EXPECT_NEAR(p.x0, 100.0, 0.001);
}

TEST(ComputeStartValues, TakesTheFirstTheMiddleAndTheLastPair) {
  // Only pairs 1, mid and count lie on n = 1 + 1 / x; the others do not. The middle pair is
  // pair count / 2, rounded down, except of three pairs, where that would be the first.
  struct Row {
    int count;
    int mid;
  };
  for (const Row row : {Row{3, 2}, Row{4, 2}, Row{5, 2}, Row{9, 4}, Row{10, 5}, Row{11, 5}}) {
    SCOPED_TRACE(row.count);
    const int count = row.count;
    const int mid = row.mid;
    std::vector<std::pair<float, float>> pairs(count, {7.0f, 9.0f});
    pairs[0] = {1.0f, 2.0f};
    pairs[mid - 1] = {2.0f, 1.5f};
    pairs[count - 1] = {4.0f, 1.25f};
    const ModelParameters p = ComputeStartValues(MakeTable(pairs));
    EXPECT_EQ(p.x0, 0.0f);
    EXPECT_EQ(p.c, 1.0f);
    EXPECT_EQ(p.n0, 1.0f);
  }
}

TEST(ComputeStartValues, ThreePairsGiveTheExactCurveThroughThem) {
  // 1,2 / 3,4 / 5,7 lie on n = -8 - 120 / (x - 13), and every step is exact in floats.
  const ModelParameters p =
      ComputeStartValues(MakeTable({{1.0f, 2.0f}, {3.0f, 4.0f}, {5.0f, 7.0f}}));
  EXPECT_EQ(p.n0, -8.0f);
  EXPECT_EQ(p.c, -120.0f);
  EXPECT_EQ(p.x0, 13.0f);
}

TEST(ComputeStartValues, DegenerateStartPoints) {
  // Two pairs: the middle point is the first, 0 / 0 everywhere.
  ExpectAllNaN(ComputeStartValues(MakeTable({{1.0f, 2.0f}, {3.0f, 4.0f}})));
  // Three pairs with two of them alike.
  ExpectAllNaN(ComputeStartValues(MakeTable({{1.0f, 2.0f}, {3.0f, 4.0f}, {3.0f, 4.0f}})));
  // One pair: the middle point is slot 0.
  ExpectAllNaN(ComputeStartValues(MakeTable({{1.0f, 2.0f}})));
  // No pairs at all: nothing to lay a curve through.
  ExpectAllNaN(ComputeStartValues(MakeTable({})));
  // The same n at all three points.
  ExpectAllNaN(
      ComputeStartValues(MakeTable({{1.0f, 2.0f}, {2.0f, 2.0f}, {3.0f, 2.0f}, {4.0f, 2.0f}})));

  // Collinear start points (1, 1), (2, 2), (3, 3): x0 and c infinite, n0 NaN.
  const ModelParameters line = ComputeStartValues(
      MakeTable({{1.0f, 1.0f}, {2.0f, 2.0f}, {9.0f, 5.0f}, {7.0f, 3.0f}, {3.0f, 3.0f}}));
  EXPECT_EQ(line.x0, kInf);
  EXPECT_EQ(line.c, -kInf);
  EXPECT_TRUE(std::isnan(line.n0));

  // First and last points with the same x and different n: x0 is that x, c and n0 NaN.
  const ModelParameters same_x =
      ComputeStartValues(MakeTable({{5.0f, 1.0f}, {2.0f, 2.0f}, {6.0f, 2.0f}, {5.0f, 3.0f}}));
  EXPECT_EQ(same_x.x0, 5.0f);
  EXPECT_TRUE(std::isnan(same_x.c));
  EXPECT_TRUE(std::isnan(same_x.n0));

  // Middle and last with the same x: c comes out 0, n0 NaN.
  const ModelParameters mid_last =
      ComputeStartValues(MakeTable({{1.0f, 1.0f}, {5.0f, 2.0f}, {6.0f, 2.0f}, {5.0f, 3.0f}}));
  EXPECT_EQ(mid_last.x0, 5.0f);
  EXPECT_EQ(mid_last.c, 0.0f);
  EXPECT_TRUE(std::isnan(mid_last.n0));

  // The same n at the first and last points: c is 0.
  const ModelParameters same_n =
      ComputeStartValues(MakeTable({{1.0f, 2.0f}, {2.0f, 3.0f}, {6.0f, 2.5f}, {3.0f, 2.0f}}));
  EXPECT_EQ(same_n.c, 0.0f);
}

TEST(RunAdjustmentIteration, PairsExactlyOnTheCurveLeaveTheParameters) {
  // n = 1 + 1 / x holds exactly in floats at these points, so every residual is 0.
  const MeasurementTable table =
      MakeTable({{1.0f, 2.0f}, {2.0f, 1.5f}, {4.0f, 1.25f}, {8.0f, 1.125f}, {0.5f, 3.0f}});
  ModelParameters p{1.0f, 1.0f, 0.0f};
  const IterationResult r = RunAdjustmentIteration(table, p);
  EXPECT_EQ(r.sums.b1, 0.0f);
  EXPECT_EQ(r.sums.b2, 0.0f);
  EXPECT_EQ(r.sums.b3, 0.0f);
  EXPECT_EQ(r.sums.ll, 0.0f);
  EXPECT_EQ(r.vv, 0.0f);
  EXPECT_EQ(r.corrections.dx0, 0.0f);
  EXPECT_EQ(r.corrections.dc, 0.0f);
  EXPECT_EQ(r.corrections.dn0, 0.0f);
  EXPECT_EQ(p.n0, 1.0f);
  EXPECT_EQ(p.c, 1.0f);
  EXPECT_EQ(p.x0, 0.0f);
  // The sums over d = x: 1/d = 1 + 0.5 + 0.25 + 0.125 + 2, exact in floats.
  EXPECT_EQ(r.a11, 5.0f);
  EXPECT_EQ(r.sums.a12, 3.875f);
  EXPECT_EQ(r.sums.a22, 1.0f + 0.25f + 0.0625f + 0.015625f + 4.0f);

  const MeanErrors m = EstimateMeanErrors(r, table.count);
  EXPECT_EQ(m.m_n0, 0.0f);
  EXPECT_EQ(m.m_c, 0.0f);
  EXPECT_EQ(m.m_x0, 0.0f);
}

TEST(RunAdjustmentIteration, ConvergesOnTheWorkedCurve) {
  ModelParameters p = ComputeStartValues(kCurve);
  const IterationResult r = RunAdjustmentIteration(kCurve, p);
  EXPECT_LT(std::fabs(r.corrections.dn0), 1e-5);
  EXPECT_LT(std::fabs(r.corrections.dc), 1e-5);
  EXPECT_LT(std::fabs(r.corrections.dx0), 1e-5);
  EXPECT_NEAR(p.n0, 1.5, 5e-4);
  EXPECT_NEAR(p.c, 20.0, 5e-4 * 20);
  EXPECT_NEAR(p.x0, 100.0, 5e-4);
  const MeanErrors m = EstimateMeanErrors(r, kCurve.count);
  EXPECT_LT(m.m_n0, 5e-4);
  EXPECT_LT(m.m_c, 5e-4);
  EXPECT_LT(m.m_x0, 5e-4);
}

TEST(RunAdjustmentIteration, ASingularSystemGivesNaNAndStaysNaN) {
  // With c = 0 the x0 column of the normal equations is 0.
  const MeasurementTable table =
      MakeTable({{1.0f, 2.0f}, {2.0f, 1.5f}, {4.0f, 1.25f}, {8.0f, 1.1f}});
  ModelParameters p{1.0f, 0.0f, 0.0f};
  const IterationResult r = RunAdjustmentIteration(table, p);
  EXPECT_EQ(r.sums.a33, 0.0f);
  EXPECT_EQ(r.a33_2, 0.0f);
  EXPECT_TRUE(std::isnan(r.corrections.dx0));
  EXPECT_TRUE(std::isnan(r.vv));
  ExpectAllNaN(p);
  RunAdjustmentIteration(table, p);
  ExpectAllNaN(p);
}

TEST(RunAdjustmentIteration, APairAtThePoleMakesTheSumsNonFinite) {
  const MeasurementTable table =
      MakeTable({{1.0f, 2.0f}, {3.0f, 1.5f}, {4.0f, 1.25f}, {8.0f, 1.1f}});
  ModelParameters p{1.0f, 1.0f, 3.0f};
  const IterationResult r = RunAdjustmentIteration(table, p);
  EXPECT_FALSE(std::isfinite(r.sums.a12));
  EXPECT_FALSE(std::isfinite(p.x0));
}

IterationResult PivotsForMeanErrors(float vv) {
  IterationResult r;
  r.a11 = 4.0f;
  r.sums.a22 = 3.0f;
  r.sums.a23 = 1.0f;
  r.sums.a33 = 3.0f;
  r.a22_1 = 1.0f;
  r.a33_1 = 2.0f;
  r.a33_2 = 0.5f;
  r.vv = vv;
  return r;
}

TEST(EstimateMeanErrors, DividesByTheWeightsAndTheDegreesOfFreedom) {
  // p_x0 = 0.5, p_c = 1 * 0.5 / 2 = 0.25, p_n0 = 4 * 1 * 0.5 / (3 * 3 - 1 * 1) = 0.25;
  // with five pairs f = 2.
  const MeanErrors m = EstimateMeanErrors(PivotsForMeanErrors(0.5f), 5);
  EXPECT_EQ(m.m_x0, static_cast<float>(std::sqrt(0.5)));
  EXPECT_EQ(m.m_c, 1.0f);
  EXPECT_EQ(m.m_n0, 1.0f);

  // Four pairs: f = 1, each mean error is the root of vv over its weight.
  const MeanErrors four = EstimateMeanErrors(PivotsForMeanErrors(0.25f), 4);
  EXPECT_EQ(four.m_x0, static_cast<float>(std::sqrt(0.5)));
  EXPECT_EQ(four.m_c, 1.0f);
  EXPECT_EQ(four.m_n0, 1.0f);
}

TEST(EstimateMeanErrors, DegenerateCases) {
  // Three pairs leave no degree of freedom.
  const MeanErrors three = EstimateMeanErrors(PivotsForMeanErrors(0.5f), 3);
  EXPECT_EQ(three.m_x0, kInf);
  // A vv below 0 from rounding has no root.
  const MeanErrors negative = EstimateMeanErrors(PivotsForMeanErrors(-1e-9f), 10);
  EXPECT_TRUE(std::isnan(negative.m_x0));
  EXPECT_TRUE(std::isnan(negative.m_c));
  EXPECT_TRUE(std::isnan(negative.m_n0));
}

}  // namespace
}  // namespace hartmann
