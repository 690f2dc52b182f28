// The summary of the double report is taken in chunks of 2^16 pairs on several cores: across
// chunk boundaries it must give what one pass in file order gives (the first of equal
// extremes, a NaN residual once, the range of x without NaN).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fit/data_summary.h"

namespace hartmann {
namespace {

// 200000 pairs (four chunks, the last one short); with c = 0 the fitted n is n0 everywhere, so
// every residual is the planted one exactly: n0 + d - n0 = d for these binary fractions.
constexpr std::int64_t kPairs = 200000;
constexpr double kN0 = 1.5;

struct Planted {
  std::int64_t pair;
  std::optional<double> x;  // none: x stays as it was
  double d;                 // the residual there
};

struct Row {
  std::string name;
  std::vector<Planted> planted;
  double x_min, x_max;
  bool x_has_nan;
  double residual_max;  // NaN: a NaN residual
  std::int64_t residual_max_line;
  double sum_of_squares;  // of the planted residuals
};

TEST(SummarizeData, ChunksGiveWhatOnePassInFileOrderGives) {
  const double nan = std::nan("");
  const std::vector<Row> rows = {
      {"equal magnitudes in two chunks: the first",
       {{70000, {}, 0.25}, {140000, {}, -0.25}},
       500.0,
       1475.0,
       false,
       0.25,
       70001,
       0.125},
      {"equal magnitudes on both sides of a chunk boundary: the first",
       {{65535, {}, -0.5}, {65536, {}, 0.5}},
       500.0,
       1475.0,
       false,
       -0.5,
       65536,
       0.5},
      {"the larger later",
       {{10, {}, 0.25}, {199999, {}, -0.75}},
       500.0,
       1475.0,
       false,
       -0.75,
       200000,
       0.625},
      {"a NaN residual stays, a larger one after it does not replace it",
       {{100, {}, 0.5}, {131072, {}, nan}, {180000, {}, 1.0}},
       500.0,
       1475.0,
       false,
       nan,
       131073,
       nan},
      {"x beyond the range in the first and the last chunk",
       {{3, {}, 0.25}, {5, 0.0, 0.0}, {199990, -7.0, 0.0}, {199991, 9000.0, 0.0}},
       -7.0,
       9000.0,
       false,
       0.25,
       4,
       0.0625},
      {"x NaN: left out of the range (c = 0 gives n0 there too)",
       {{0, nan, 0.0}, {131071, 100.0, 0.25}},
       100.0,
       1475.0,
       true,
       0.25,
       131072,
       0.0625},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<double> x;
    std::vector<double> n;
    for (std::int64_t i = 0; i < kPairs; ++i) {
      x.push_back(500.0 + static_cast<double>(i % 976));
      n.push_back(kN0);
    }
    for (const Planted& p : row.planted) {
      const auto i = static_cast<std::size_t>(p.pair);
      if (p.x) x[i] = *p.x;
      n[i] = kN0 + p.d;
    }
    PairTable table;
    table.runs.push_back(PairTable::LineRun{0, 1});
    for (std::size_t i = 0; i < x.size(); ++i) {
      table.x.push_back(x[i]);
      table.n.push_back(n[i]);
    }
    ReportPairs pairs;
    pairs.doubles = &table;
    const DataSummary s = SummarizeData(pairs, HartmannValues{kN0, 0.0, 0.0}, true);
    EXPECT_EQ(s.x_min, row.x_min);
    EXPECT_EQ(s.x_max, row.x_max);
    EXPECT_EQ(s.x_has_nan, row.x_has_nan);
    if (std::isnan(row.residual_max)) {
      EXPECT_TRUE(std::isnan(s.residual_max));
      EXPECT_TRUE(std::isnan(s.residual_rms));
    } else {
      EXPECT_EQ(s.residual_max, row.residual_max);
      EXPECT_DOUBLE_EQ(s.residual_rms, std::sqrt(row.sum_of_squares / kPairs));
    }
    EXPECT_EQ(s.residual_max_line, row.residual_max_line);
  }
}

}  // namespace
}  // namespace hartmann
