// The pieces of the fit picture: ticks and their labels, texts, coordinates, the curve's runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "picture/fit_plot_curve.h"
#include "picture/fit_plot_text.h"
#include "picture/fit_plot_ticks.h"
#include "text/utf8.h"

namespace hartmann::plot {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Joined(const std::vector<std::string>& labels) {
  std::string text;
  for (const std::string& label : labels) text += (text.empty() ? "" : " ") + label;
  return text;
}

TEST(FitPlotTicks, StepsOfOneTwoFiveWithTheDecimalsTheStepNeeds) {
  struct Row {
    AxisRange range;
    int target;
    std::string labels;
    int power;
  };
  // Worked by hand: step = the nearest of 1, 2, 5, 10 × 10^k to span / target.
  const Row rows[] = {
      {{391.0, 709.0}, 8, "400 450 500 550 600 650 700", 0},  // 39.75 -> 50
      {{1.5119, 1.5318},
       7,
       "1.512 1.514 1.516 1.518 1.520 1.522 1.524 1.526 1.528 1.530",
       0},  // 0.00284 -> 0.002
      {{0.0, 1.0}, 5, "0.0 0.2 0.4 0.6 0.8 1.0", 0},
      {{-12.0, 3.0}, 5, "\u221210 \u22125 0", 0},  // 3 -> 5, the minus sign U+2212
      // Small residuals: the labels are multiples of 10^power.
      {{-4.14e-4, 4.14e-4}, 4, "\u22124 \u22122 0 2 4", -4},
      {{-1.15e-5, 1.15e-5}, 4, "\u22121.0 \u22120.5 0.0 0.5 1.0", -5},
      // Large values likewise.
      {{1.0e5, 1.0e6}, 5, "0.2 0.4 0.6 0.8 1.0", 6},
      {{-3.5e38, 3.5e38}, 8, "\u22123 \u22122 \u22121 0 1 2 3", 38},
      // A range of a few float steps near 500: every label differs in the fifth decimal.
      {{499.999995, 500.000075},
       8,
       "500.00000 500.00001 500.00002 500.00003 500.00004 500.00005 500.00006 500.00007",
       0},
      // Only zero within the range: a bare 0.
      {{-0.3, 0.3}, 1, "0", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.labels);
    const AxisTicks ticks = MakeNiceTicks(row.range, row.target);
    EXPECT_EQ(Joined(ticks.labels), row.labels);
    EXPECT_EQ(ticks.power, row.power);
    EXPECT_EQ(ticks.values.size(), ticks.labels.size());
  }
}

TEST(FitPlotTicks, NoTicksForARangeThatIsNoRange) {
  const AxisRange rows[] = {{1.0, 1.0}, {2.0, 1.0}, {0.0, kInf}, {kNaN, 1.0}, {-kInf, kInf}};
  for (const AxisRange& range : rows) {
    SCOPED_TRACE(std::to_string(range.lo) + " " + std::to_string(range.hi));
    EXPECT_TRUE(MakeNiceTicks(range, 6).values.empty());
  }
}

// Whatever the range, neighbouring labels differ, the ticks lie in it and there are a few.
TEST(FitPlotTicks, NeighbouringLabelsAlwaysDiffer) {
  std::mt19937_64 random(20261221);
  std::uniform_real_distribution<double> exponent(-40.0, 40.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 20000; ++i) {
    const double scale = std::pow(10.0, exponent(random));
    const double centre = unit(random) * scale * std::pow(10.0, 3.0 * unit(random) + 1.0);
    const double lo = centre - scale * std::fabs(unit(random));
    const double hi = lo + scale * (0.01 + std::fabs(unit(random)));
    if (!(lo < hi)) continue;
    const int target = 2 + i % 7;
    const AxisTicks ticks = MakeNiceTicks({lo, hi}, target);
    SCOPED_TRACE(std::to_string(lo) + " .. " + std::to_string(hi) + " target " +
                 std::to_string(target));
    ASSERT_GE(ticks.values.size(), 1u);
    ASSERT_LE(ticks.values.size(), static_cast<std::size_t>(2 * target + 2));
    const std::set<std::string> distinct(ticks.labels.begin(), ticks.labels.end());
    ASSERT_EQ(distinct.size(), ticks.labels.size()) << Joined(ticks.labels);
    for (double value : ticks.values) {
      ASSERT_GE(value, lo - 1e-9 * (hi - lo));
      ASSERT_LE(value, hi + 1e-9 * (hi - lo));
    }
    for (const std::string& label : ticks.labels) {
      ASSERT_EQ(label.find_first_not_of("0123456789.\xe2\x88\x92"), std::string::npos) << label;
    }
  }
}

TEST(FitPlotTicks, PowerOfTenText) {
  EXPECT_EQ(PowerOfTenText(-5), "\u00D710\u207B\u2075");
  EXPECT_EQ(PowerOfTenText(38), "\u00D710\u00B3\u2078");
  EXPECT_EQ(PowerOfTenText(-10), "\u00D710\u207B\u00B9\u2070");
}

TEST(FitPlotRange, PadsDataAndGivesOneValueARange) {
  struct Row {
    double lo, hi, fraction;
    double expected_lo, expected_hi;
  };
  const Row rows[] = {
      {400.0, 700.0, 0.03, 391.0, 709.0},
      {500.0, 500.0, 0.03, 475.0, 525.0},  // one value: 10 % of it
      {-2.0, -2.0, 0.03, -2.1, -1.9},
      {0.0, 0.0, 0.03, -1.0, 1.0},
      {kNaN, 1.0, 0.03, 0.0, 1.0},
      {0.0, kInf, 0.03, 0.0, 1.0},
      {5.0, 1.0, 0.03, 0.0, 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.lo) + " " + std::to_string(row.hi));
    const AxisRange range = PadRange(row.lo, row.hi, row.fraction);
    EXPECT_DOUBLE_EQ(range.lo, row.expected_lo);
    EXPECT_DOUBLE_EQ(range.hi, row.expected_hi);
  }
}

TEST(FitPlotText, CleansBytesIntoXmlText) {
  struct Row {
    std::string bytes;
    std::string clean;
  };
  const Row rows[] = {
      {"n-bk7.csv", "n-bk7.csv"},
      {"x / \xc2\xb5m", "x / \xc2\xb5m"},
      {"a\tb\nc\rd", "a b c d"},  // every text is one line
      {std::string("a\0b", 3),
       "a\xef\xbf\xbd"
       "b"},
      {"\x01\x1f", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xff\xfe", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xc3(", "\xef\xbf\xbd("},                                // a sequence cut short
      {"\xe2\x82", "\xef\xbf\xbd"},                              // cut short at the end
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
      {"\xef\xbf\xbe", "\xef\xbf\xbd"},                          // U+FFFE is no XML character
      // Allowed in XML but not in the HTML page that holds the picture inline: DEL, the C1
      // controls, the noncharacters.
      {"\x7f \xc2\x85 \xef\xb7\x90 \xf0\x9f\xbf\xbf",
       "\xef\xbf\xbd \xef\xbf\xbd \xef\xbf\xbd \xef\xbf\xbd"},
      {"\xf0\x9f\x94\xac", "\xf0\x9f\x94\xac"},  // beyond the BMP, kept
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.clean);
    EXPECT_EQ(CleanText(row.bytes), row.clean);
  }
}

TEST(FitPlotText, EscapesMarkupAndShortensByCharacters) {
  std::string out;
  AppendEscaped(out, "<a href=\"x\">&'</a>");
  EXPECT_EQ(out, "&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;");

  EXPECT_EQ(CountUtf8Characters("\xc3\xa4\xc3\xb6x\xf0\x9f\x94\xac"), 4u);
  struct Row {
    std::string text;
    std::size_t most;
    bool at_end;
    std::string shortened;
  };
  const Row rows[] = {
      {"abcdefghij", 10, false, "abcdefghij"},
      {"abcdefghij", 5, false, "ab\u2026ij"},
      {"abcdefghij", 5, true, "abcd\u2026"},
      {"\u00e4\u00f6\u00fc\u00df\u00e9", 3, false, "\u00e4\u2026\u00e9"},  // whole characters
      {"abc", 1, false, "\u2026"},
      {"abc", 0, false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shortened);
    EXPECT_EQ(ShortenText(row.text, row.most, row.at_end), row.shortened);
  }
}

TEST(FitPlotText, PixelsToTheHundredth) {
  struct Row {
    double pixel;
    std::string text;
  };
  const Row rows[] = {
      {12.5, "12.5"},    {-3.07, "-3.07"},   {400.0, "400"},   {0.004, "0"},
      {-0.004, "0"},     {0.995, "1"},       {99.999, "100"},  {-0.5, "-0.5"},
      {1e300, "100000"}, {-kInf, "-100000"}, {kInf, "100000"}, {kNaN, "-100000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::string out;
    AppendPixel(out, row.pixel);
    EXPECT_EQ(out, row.text);
  }
}

void ExpectNear(double value, double expected) {
  if (std::isinf(expected)) {
    EXPECT_EQ(value, expected);
  } else {
    EXPECT_NEAR(value, expected, 1e-6);
  }
}

// Each run lies on one side of the pole; the side's run meets it with its own infinity.
TEST(FitPlotCurve, RunsNeverCrossThePole) {
  struct Row {
    ModelParameters p;
    double lo, hi;
    int samples;
    std::vector<std::pair<double, double>> ends;  // first and last n of each run
  };
  const Row rows[] = {
      // c > 0: left of x0 towards -inf, right of it from +inf.
      {{1.5f, 20.0f, 500.0f}, 300.0, 700.0, 400, {{1.4, -kInf}, {kInf, 1.6}}},
      // c < 0: the other way round.
      {{1.5f, -20.0f, 500.0f}, 300.0, 700.0, 400, {{1.6, kInf}, {-kInf, 1.4}}},
      // x0 on a sample: that sample is left out, the runs meet at x0.
      {{1.5f, 20.0f, 500.0f}, 300.0, 700.0, 4, {{1.4, -kInf}, {kInf, 1.6}}},
      // The pole outside the range: one run.
      {{1.5f, 20.0f, 100.0f}, 300.0, 700.0, 400, {{1.6, 1.5 + 20.0 / 600.0}}},
      // c = 0: n0 everywhere, also at x0.
      {{1.5f, 0.0f, 500.0f}, 300.0, 700.0, 4, {{1.5, 1.5}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.p.c) + " " + std::to_string(row.p.x0));
    const std::vector<CurveRun> runs = SampleFitCurve(row.p, row.lo, row.hi, row.samples);
    ASSERT_EQ(runs.size(), row.ends.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
      ExpectNear(runs[r].front().n, row.ends[r].first);
      ExpectNear(runs[r].back().n, row.ends[r].second);
      const double x0 = row.p.x0;
      const bool left = runs[r].back().x <= x0 && row.p.c != 0.0f && x0 < row.hi;
      for (const CurvePoint& point : runs[r]) {
        if (row.p.c != 0.0f && x0 > row.lo && x0 < row.hi) {
          EXPECT_TRUE(left ? point.x <= x0 : point.x >= x0) << point.x;
        }
        if (point.x != x0) {
          EXPECT_TRUE(std::isfinite(point.n)) << point.x;
        }
      }
    }
  }
}

TEST(FitPlotCurve, NothingWithoutFiniteParametersOrRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(SampleFitCurve({nan, 20.0f, 500.0f}, 300.0, 700.0, 100).empty());
  EXPECT_TRUE(SampleFitCurve({1.5f, nan, 500.0f}, 300.0, 700.0, 100).empty());
  EXPECT_TRUE(SampleFitCurve({1.5f, 20.0f, nan}, 300.0, 700.0, 100).empty());
  EXPECT_TRUE(SampleFitCurve({1.5f, 20.0f, 500.0f}, 300.0, 300.0, 100).empty());
}

}  // namespace
}  // namespace hartmann::plot
