// The fit picture as a whole: which marks, notes and messages a table gives, and that any
// table, parameters and texts give a well-formed picture.
#include "picture/fit_plot.h"
#include "fit/models.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fit/compare_models.h"
#include "table_fixtures.h"

namespace hartmann {
namespace {

using testing::MakeTable;
using testing::Pairs;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The circles of the point group clipped to one panel ("hf-upper" or "hf-lower").
std::size_t CirclesIn(const std::string& svg, const std::string& panel) {
  const std::string open = "<g fill=\"#1f77b4\" clip-path=\"url(#" + panel + ")\">";
  const std::size_t start = svg.find(open);
  if (start == std::string::npos) return 0;
  const std::size_t end = svg.find("</g>", start);
  return Count(svg.substr(start, end - start), "<circle");
}

std::size_t CurvePieces(const std::string& svg) {
  return Count(svg, "stroke-linejoin=\"round\"");
}

// The value of the first attribute name="..." at or after from.
std::string Attribute(const std::string& svg, const std::string& name, std::size_t from) {
  const std::size_t at = svg.find(" " + name + "=\"", from);
  if (at == std::string::npos) return "";
  const std::size_t value = at + name.size() + 3;
  return svg.substr(value, svg.find('"', value) - value);
}

// The x and y of the legend's box.
std::pair<double, double> LegendCorner(const std::string& svg) {
  const std::size_t box = svg.rfind("<rect ", svg.find("rx=\"3\""));
  if (box == std::string::npos) return {-1.0, -1.0};
  return {std::stod(Attribute(svg, "x", box)), std::stod(Attribute(svg, "y", box))};
}

// Strict UTF-8 (no overlong forms, surrogates or code points beyond U+10FFFF) and no control
// character but LF.
bool IsCleanUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      if (lead < 0x20 && lead != '\n') return false;
      ++i;
      continue;
    }
    int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size()) return false;
    std::uint32_t code = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// Every attribute that holds coordinates holds plain numbers within the picture's reach: no
// NaN, no infinity, no exponent.
void ExpectPlainCoordinates(const std::string& svg) {
  for (const char* name : {"x", "y", "cx", "cy", "r", "width", "height", "d", "font-size",
                           "transform", "stroke-width"}) {
    const std::string key = std::string(" ") + name + "=\"";
    for (std::size_t at = svg.find(key); at != std::string::npos; at = svg.find(key, at + 1)) {
      std::string value = Attribute(svg, name, at);
      if (value.rfind("rotate(", 0) == 0) value = value.substr(7);
      SCOPED_TRACE(std::string(name) + "=" + value.substr(0, 80));
      ASSERT_EQ(value.find_first_not_of("-0123456789. MVHLhv)"), std::string::npos);
      for (std::size_t i = 0; i < value.size();) {
        if (value[i] != '-' && (value[i] < '0' || value[i] > '9')) {
          ++i;
          continue;
        }
        std::size_t length = 0;
        const double number = std::stod(value.substr(i), &length);
        ASSERT_TRUE(number >= -100000.0 && number <= 100000.0);
        i += length;
      }
    }
  }
}

// Pairs on n = n0 + c / (x - x0) at x = first, first + step, ...
Pairs OnCurve(ModelParameters p, double first, double step, int count) {
  Pairs pairs;
  for (int i = 0; i < count; ++i) {
    const double x = first + step * i;
    pairs.emplace_back(static_cast<float>(x), static_cast<float>(p.n0 + p.c / (x - p.x0)));
  }
  return pairs;
}

const ModelParameters kBk7{1.499f, 7.585f, 162.13f};

TEST(FitPlot, MarksNotesAndMessagesOfEachKindOfTable) {
  struct Row {
    const char* name;
    Pairs pairs;
    ModelParameters p;
    std::size_t upper_points;
    std::size_t lower_points;
    std::size_t curve_pieces;
    std::vector<std::string> shown;  // texts the picture must hold
  };
  Pairs odd = OnCurve(kBk7, 400.0, 20.0, 4);
  odd.push_back({kNaN, 1.5f});
  odd.push_back({500.0f, kInf});
  odd.push_back({-kInf, -kInf});
  Pairs at_pole = OnCurve({1.5f, 20.0f, 500.0f}, 300.0, 50.0, 9);
  at_pole[4].second = 1.5f;  // measured at x0 = 500, where the model has no value
  Pairs sparse = OnCurve({1.5f, 20.0f, 500.0f}, 303.0, 10.0, 41);
  const Row rows[] = {
      {"a dispersion curve",
       OnCurve(kBk7, 400.0, 20.0, 16),
       kBk7,
       16,
       16,
       1,
       {"(16 Paare)", "Messwerte", "Anpassung n0 + c / (x \u2212 x0)", "n \u2212 fit", "x / nm"}},
      {"NaN and infinities",
       odd,
       kBk7,
       4,
       4,
       1,
       {"(7 Paare)", "nicht gezeigt: 3 Paare mit NaN oder \u00B1\u221E"}},
      {"a pair at x0",
       at_pole,
       {1.5f, 20.0f, 500.0f},
       9,
       8,
       2,
       {"ohne Residuum: 1 Paar (Anpassung dort unendlich)", ">x0<"}},
      {"the pole among the points", sparse, {1.5f, 20.0f, 500.0f}, 41, 41, 2, {">x0<"}},
      {"one pair",
       {{589.3f, 1.5168f}},
       {kNaN, kNaN, kNaN},
       1,
       0,
       0,
       {"(1 Paar)", "keine Anpassung (Parameter nicht endlich)"}},
      {"all x equal",
       {{589.3f, 1.5168f}, {589.3f, 1.517f}, {589.3f, 1.5166f}},
       {kNaN, kNaN, kNaN},
       3,
       0,
       0,
       {"keine Anpassung"}},
      {"no pairs", {}, {}, 0, 0, 0, {"(0 Paare)", "keine Paare"}},
      {"none drawable",
       {{kNaN, 1.0f}, {1.0f, -kInf}},
       kBk7,
       0,
       0,
       0,
       {"keine darstellbaren Paare", "nicht gezeigt: 2 Paare mit NaN"}},
      {"one not drawable",
       {{kNaN, 1.0f}, {500.0f, 1.51f}, {600.0f, 1.52f}},
       kBk7,
       2,
       2,
       1,
       {"nicht gezeigt: 1 Paar mit NaN"}},
      {"infinite parameters",
       OnCurve(kBk7, 400.0, 20.0, 5),
       {kBk7.n0, kInf, kBk7.x0},
       5,
       0,
       0,
       {"keine Anpassung"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const MeasurementTable table = MakeTable(row.pairs);
    const std::string svg =
        BuildFitPlotSvg({"data.csv", "x / nm", &table, row.p, {"n0 = 1", "c = 2"}});
    EXPECT_EQ(CirclesIn(svg, "hf-upper"), row.upper_points);
    EXPECT_EQ(CirclesIn(svg, "hf-lower"), row.lower_points);
    EXPECT_EQ(CurvePieces(svg), row.curve_pieces);
    for (const std::string& text : row.shown) EXPECT_NE(svg.find(text), std::string::npos) << text;
    EXPECT_TRUE(IsCleanUtf8(svg));
    ExpectPlainCoordinates(svg);
    EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
  }
}

TEST(FitPlot, NoTableIsNoPairs) {
  const std::string svg = BuildFitPlotSvg({"x.csv", "x", nullptr, kBk7, {}});
  EXPECT_NE(svg.find("keine Paare"), std::string::npos);
  EXPECT_EQ(CurvePieces(svg), 0u);
}

TEST(FitPlot, EveryPointUpToFiveThousandThenColumns) {
  for (const int count : {5000, 5001, 1000000}) {
    SCOPED_TRACE(count);
    const MeasurementTable table = MakeTable(OnCurve(kBk7, 400.0, 300.0 / count, count));
    const std::string svg = BuildFitPlotSvg({"data.csv", "x / nm", &table, kBk7, {}});
    const bool binned = count > 5000;
    EXPECT_EQ(CirclesIn(svg, "hf-upper"), binned ? 0u : 5000u);
    EXPECT_EQ(svg.find("je Pixelspalte") != std::string::npos, binned);
    // A column path per panel row of marks: some tens of kilobytes whatever the count.
    if (binned) {
      EXPECT_LT(svg.size(), 150000u);
    }
  }
}

// The legend takes a free corner: top right beside a falling curve, top left beside a rising
// one (whose top right is full).
TEST(FitPlot, LegendTakesAFreeCorner) {
  const MeasurementTable falling = MakeTable(OnCurve(kBk7, 400.0, 20.0, 16));
  const ModelParameters rising_p{1.53f, -7.585f, 162.13f};
  const MeasurementTable rising = MakeTable(OnCurve(rising_p, 400.0, 20.0, 16));
  const std::vector<std::string> lines = {"n0 = 1.498968 \u00B1 0.000028",
                                          "c  = 7.585 \u00B1 0.020", "x0 = 162.13 \u00B1 0.44"};
  const auto [fx, fy] = LegendCorner(BuildFitPlotSvg({"f", "x", &falling, kBk7, lines}));
  EXPECT_GT(fx, 400.0);
  EXPECT_LT(fy, 100.0);
  const auto [rx, ry] = LegendCorner(BuildFitPlotSvg({"r", "x", &rising, rising_p, lines}));
  EXPECT_LT(rx, 200.0);
  EXPECT_LT(ry, 100.0);
}

TEST(FitPlot, TextsAreEscapedAndRepaired) {
  const MeasurementTable table = MakeTable(OnCurve(kBk7, 400.0, 20.0, 4));
  const std::string svg = BuildFitPlotSvg(
      {"<b>\"M&M's\"</b>\xff.csv", "x / \xb5m", &table, kBk7, {"n0 < 2 & c > 1", "\xc3"}});
  EXPECT_NE(
      svg.find("<title>&lt;b&gt;&quot;M&amp;M&apos;s&quot;&lt;/b&gt;\xef\xbf\xbd.csv</title>"),
      std::string::npos);
  EXPECT_NE(svg.find("x / \xef\xbf\xbdm"), std::string::npos);
  EXPECT_NE(svg.find("n0 &lt; 2 &amp; c &gt; 1"), std::string::npos);
  EXPECT_TRUE(IsCleanUtf8(svg));
}

// A name too long for the title line keeps its start and its end (the <title> element keeps it
// whole); legend lines too long or too many for the panel end in "…".
TEST(FitPlot, LongTextsAreCutToThePicture) {
  const MeasurementTable table = MakeTable(OnCurve(kBk7, 400.0, 20.0, 4));
  const std::string name = "Messreihe-" + std::string(200, 'a') + "-Ende.csv";
  std::vector<std::string> lines(40, "n0 = 1");
  lines[0] = std::string(300, 'b');
  const std::string svg = BuildFitPlotSvg({name, "x", &table, kBk7, lines});
  EXPECT_NE(svg.find("<title>" + name + "</title>"), std::string::npos);
  const std::size_t shown = svg.find("<tspan font-weight=\"bold\">") + 26;
  const std::string title = svg.substr(shown, svg.find("</tspan>", shown) - shown);
  EXPECT_EQ(title.rfind("Messreihe-aaa", 0), 0u) << title;
  EXPECT_EQ(title.substr(title.size() - 9), "-Ende.csv") << title;
  EXPECT_NE(title.find("\u2026"), std::string::npos);
  EXPECT_LT(title.size(), 100u);
  EXPECT_EQ(svg.find(std::string(100, 'b')), std::string::npos);
  EXPECT_NE(svg.find("bbbbb\u2026</text>"), std::string::npos);
  EXPECT_LT(Count(svg, ">n0 = 1</text>"), 25u);
  EXPECT_GT(Count(svg, ">n0 = 1</text>"), 10u);
  EXPECT_NE(svg.find(">\u2026</text>"), std::string::npos);
}

// Random bytes for every text, random bit patterns for pairs and parameters (NaN, infinities,
// subnormals, huge and tiny numbers): always a picture of clean text and plain coordinates,
// the same bytes each time.
TEST(FitPlot, AnyInputGivesAWellFormedPictureDeterministically) {
  std::mt19937 random(1221);
  auto any_float = [&random]() {
    switch (random() % 4) {
      case 0:
        return std::bit_cast<float>(static_cast<std::uint32_t>(random()));
      case 1:
        return static_cast<float>(random() % 2000) / 7.0f;
      case 2:
        return 1.5f + static_cast<float>(random() % 1000) * 1e-6f;
      default:
        return static_cast<float>(random() % 3) - 1.0f;
    }
  };
  auto any_text = [&random]() {
    std::string text(random() % 50, '\0');
    for (char& byte : text) byte = static_cast<char>(random());
    return text;
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    Pairs pairs(random() % 40);
    for (auto& [x, n] : pairs) {
      x = any_float();
      n = any_float();
    }
    const MeasurementTable table = MakeTable(pairs);
    const FitPlotInput input{any_text(),
                             any_text(),
                             &table,
                             ModelParameters{any_float(), any_float(), any_float()},
                             {any_text(), any_text()}};
    const std::string svg = BuildFitPlotSvg(input);
    ASSERT_TRUE(IsCleanUtf8(svg));
    ExpectPlainCoordinates(svg);
    const std::size_t title = svg.find("<title>") + 7;
    const std::string name = svg.substr(title, svg.find("</title>") - title);
    EXPECT_EQ(name.find('<'), std::string::npos);
    ASSERT_EQ(BuildFitPlotSvg(input), svg);
  }
}

}  // namespace
}  // namespace hartmann

namespace hartmann {
namespace {

// --compare: each fitted formula's residuals in its own colour with a legend line, the best
// formula's curve dashed beside Hartmann's, and the residual panel wide enough for them all.
TEST(FitPlot, ComparedFormulasShowTheirResidualsAndTheBestCurve) {
  // N-BK7 over 400–1600 nm from its three-term Sellmeier formula: the best is that formula,
  // and Cauchy's residuals are the widest.
  std::vector<double> x, n;
  for (int i = 0; i < 60; ++i) {
    const double nm = 400.0 + 20.0 * i;
    const double l2 = nm * nm * 1e-6;
    x.push_back(nm);
    n.push_back(std::sqrt(1.0 + 1.03961212 * l2 / (l2 - 0.00600069867) +
                          0.231792344 * l2 / (l2 - 0.0200179144) +
                          1.01046945 * l2 / (l2 - 103.560653)));
  }
  const ModelComparison comparison =
      CompareModels(FitData{x, n, {}, 1.0}, XUnit::kNanometre, nullptr, {});
  ASSERT_EQ(comparison.ranking.size(), DispersionModels().size());
  const ComparedModel& hartmann = comparison.models[0];
  FitPlotInput input;
  input.title = "n-bk7.csv";
  input.x_label = "x / nm";
  input.pairs.x_double = x;
  input.pairs.n_double = n;
  input.pairs.count = 60;
  input.parameters = plot::HartmannCurve{hartmann.fit.p[0], hartmann.fit.p[1], hartmann.fit.p[2]};
  const std::string plain = BuildFitPlotSvg(input);
  input.comparison = &comparison;
  const std::string svg = BuildFitPlotSvg(input);
  ExpectPlainCoordinates(svg);
  EXPECT_TRUE(IsCleanUtf8(svg));
  for (const char* colour : {"#2ca02c", "#9467bd", "#8c564b", "#e377c2", "#ff7f0e"}) {
    SCOPED_TRACE(colour);
    EXPECT_EQ(Count(plain, colour), 0u);
    EXPECT_GE(Count(svg, std::string("stroke=\"") + colour), 2u);  // its line and its key
  }
  EXPECT_EQ(Count(svg, "Residuen sellmeier3 (bestes AICc), Kurve gestrichelt"), 1u);
  EXPECT_EQ(Count(svg, "Residuen cauchy<"), 1u);
  // The best formula's curve in the upper panel: one dashed path of the best's colour there.
  EXPECT_EQ(Count(svg, "stroke=\"#ff7f0e\" stroke-dasharray=\"6 3\""), 1u);
  // Hartmann's residuals alone would set the panel's scale; Cauchy's are wider, and every
  // formula's residual line lies inside the lower panel (412 to 528 px) all the same.
  std::size_t lines = 0;
  for (std::size_t at = svg.find("clip-path=\"url(#hf-lower)\" d=\"M"); at != std::string::npos;
       at = svg.find("clip-path=\"url(#hf-lower)\" d=\"M", at + 1)) {
    const std::string d = Attribute(svg, "d", at);
    std::vector<double> numbers;
    for (std::size_t i = 0; i < d.size();) {
      if (d[i] == '-' || (d[i] >= '0' && d[i] <= '9')) {
        std::size_t length = 0;
        numbers.push_back(std::stod(d.substr(i), &length));
        i += length;
      } else {
        ++i;
      }
    }
    ++lines;
    for (std::size_t k = 1; k < numbers.size(); k += 2) {
      EXPECT_GE(numbers[k], 412.0);
      EXPECT_LE(numbers[k], 528.0);
    }
  }
  EXPECT_EQ(lines, DispersionModels().size());
  EXPECT_NE(svg, plain);
}

}  // namespace
}  // namespace hartmann
