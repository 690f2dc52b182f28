#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fit/residual_tests.h"

namespace hartmann {
namespace {

// Worked by hand from the runs test's formulas: M = n₊ + n₋, μ = 2n₊n₋/M + 1,
// σ² = 2n₊n₋(2n₊n₋ - M) / (M²(M - 1)), z = (R - μ)/σ, p = erfc(|z|/√2).
struct RunsCase {
  std::string what;
  std::vector<double> e;
  std::int64_t runs, plus, minus;
  bool runs_test;
  double z, p, durbin_watson;
};

const RunsCase kRunsCases[] = {
    // R 4, μ = 18/6 + 1 = 4, so z = 0; DW = (1 + 4 + 1 + 0 + 16 + 25) / 20.
    {"a zero between signs", {1, 2, 0, -1, -1, 3, -2}, 4, 3, 3, true, 0.0, 1.0, 47.0 / 20.0},
    // Two long waves: R 2, μ 5, σ² = 32·24 / (64·7).
    {"two waves",
     {1, 1, 1, 1, -1, -1, -1, -1},
     2,
     4,
     4,
     true,
     -2.2912878474779204,
     0.02194677100324686,
     4.0 / 8.0},
    // Alternating: R 6 of 6, μ 4, σ² = 1.2, z = 2/√1.2; DW = 5·4 / 6.
    {"alternating",
     {1, -1, 1, -1, 1, -1},
     6,
     3,
     3,
     true,
     2.0 / std::sqrt(1.2),
     std::erfc(2.0 / std::sqrt(1.2) / std::sqrt(2.0)),
     20.0 / 6.0},
    // One sign only: no test; DW = 1 / 14.
    {"one sign", {1, 2, 3}, 1, 3, 0, false, 0.0, 0.0, 2.0 / 14.0},
    // One of each: σ² = 2·(2 - 2) / ... = 0.
    {"one of each", {0.5, -0.5}, 2, 1, 1, false, 0.0, 0.0, 1.0 / 0.5},
};

TEST(ResidualTests, RunsTestAndDurbinWatsonOfWorkedExamples) {
  for (const RunsCase& c : kRunsCases) {
    SCOPED_TRACE(c.what);
    const ResidualTests t = TestResiduals(c.e);
    EXPECT_EQ(t.runs, c.runs);
    EXPECT_EQ(t.plus, c.plus);
    EXPECT_EQ(t.minus, c.minus);
    EXPECT_EQ(t.runs_test, c.runs_test);
    if (c.runs_test) {
      EXPECT_NEAR(t.runs_z, c.z, 1e-14);
      EXPECT_NEAR(t.runs_p, c.p, 1e-14);
    }
    EXPECT_NEAR(t.durbin_watson, c.durbin_watson, 1e-14);
  }
}

// Long files are examined in stretches whose sums are joined: cut anywhere (also next to a
// zero, and into empty stretches), the joined sums count as one pass does.
TEST(ResidualTests, JoinedStretchesCountAsOnePass) {
  std::vector<RunsCase> cases(std::begin(kRunsCases), std::end(kRunsCases));
  cases.push_back({"zeros at the ends", {0, 0, 1, -1, 0, -1, 0, 2, 0}, 3, 2, 2, false, 0, 0, 0});
  for (const RunsCase& c : cases) {
    ResidualSums whole;
    for (const double e : c.e) AddResidual(whole, e);
    const std::size_t size = c.e.size();
    for (std::size_t a = 0; a <= size; ++a) {
      for (std::size_t b = a; b <= size; ++b) {
        SCOPED_TRACE(c.what + ", cut at " + std::to_string(a) + " and " + std::to_string(b));
        ResidualSums parts[3];
        for (std::size_t i = 0; i < size; ++i) AddResidual(parts[(i >= a) + (i >= b)], c.e[i]);
        ResidualSums joined;
        for (const ResidualSums& part : parts) JoinResidualSums(joined, part);
        EXPECT_EQ(joined.count, whole.count);
        EXPECT_EQ(joined.runs, whole.runs);
        EXPECT_EQ(joined.plus, whole.plus);
        EXPECT_EQ(joined.minus, whole.minus);
        EXPECT_EQ(joined.last_sign, whole.last_sign);
        EXPECT_DOUBLE_EQ(joined.squares, whole.squares);
        EXPECT_DOUBLE_EQ(joined.squared_steps, whole.squared_steps);
      }
    }
  }
}

TEST(ResidualTests, AllZeroResidualsHaveNeitherTest) {
  const ResidualTests t = TestResiduals(std::vector<double>{0.0, 0.0, 0.0});
  EXPECT_FALSE(t.runs_test);
  EXPECT_EQ(t.runs, 0);
  EXPECT_TRUE(std::isnan(t.durbin_watson));
}

// Ten million signs in waves of 1000: 2n₊n₋(2n₊n₋ - M) is about 10^27, far beyond 64-bit
// integers; μ = M/2 + 1, σ² ≈ M/4 - ..., so z ≈ (10^4 - 5·10^6) / 1581.
TEST(ResidualTests, LongSequencesDoNotOverflow) {
  ResidualSums sums;
  const std::int64_t m = 10'000'000;
  for (std::int64_t i = 0; i < m; ++i) AddResidual(sums, (i / 1000) % 2 == 0 ? 1e-5 : -1e-5);
  const ResidualTests t = FinishResidualTests(sums);
  ASSERT_TRUE(t.runs_test);
  EXPECT_EQ(t.runs, 10'000);
  const double md = static_cast<double>(m);
  const double mu = md / 2.0 + 1.0;
  const double variance = (md / 2.0) * (md / 2.0 - 1.0) / (md - 1.0);  // n₊ = n₋ = M/2
  EXPECT_NEAR(t.runs_z, (10'000.0 - mu) / std::sqrt(variance), 1e-6);
  EXPECT_EQ(t.runs_p, 0.0);
}

}  // namespace
}  // namespace hartmann
