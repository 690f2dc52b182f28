#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "fit/compare_models.h"
#include "fit/models.h"
#include "formats/comparison_csv.h"
#include "formats/comparison_json.h"
#include "formats/comparison_text.h"

namespace hartmann {
namespace {

// A comparison as CompareModels leaves it, with the numbers a case needs.
struct Judged {
  std::string name;
  double delta_aicc;
  double rms;
  bool runs_test;
  double runs_p;
};

ModelComparison Comparison(const std::vector<Judged>& fitted) {
  ModelComparison c;
  for (const Model& model : DispersionModels()) {
    ComparedModel m;
    m.model = &model;
    m.skip = FormulaSkipReason::kFewerPairs;
    m.skipped = "fewer than " + std::to_string(model.k + 2) + " pairs (AICc needs k + 2)";
    for (const Judged& j : fitted) {
      if (j.name != model.name) continue;
      m.skip = FormulaSkipReason::kNone;
      m.skipped.clear();
      m.converged = true;
      m.delta_aicc = j.delta_aicc;
      m.aicc = -100.0 + j.delta_aicc;
      m.residual_rms = j.rms;
      m.tests.runs_test = j.runs_test;
      m.tests.runs_p = j.runs_p;
    }
    c.models.push_back(m);
  }
  for (std::size_t m = 0; m < c.models.size(); ++m) {
    if (c.models[m].skipped.empty()) c.ranking.push_back(m);
  }
  std::stable_sort(c.ranking.begin(), c.ranking.end(), [&](std::size_t a, std::size_t b) {
    return c.models[a].aicc < c.models[b].aicc;
  });
  if (!c.ranking.empty()) c.best = static_cast<std::ptrdiff_t>(c.ranking.front());
  return c;
}

TEST(ComparisonVerdict, OneSentenceOnHartmannsFormula) {
  struct Case {
    std::string what;
    std::vector<Judged> fitted;
    std::string verdict;
  };
  const Case cases[] = {
      {"close to the best, residuals without system",
       {{"hartmann", 1.2, 2e-6, true, 0.41}, {"cauchy", 0.0, 1.9e-6, true, 0.5}},
       "Die Hartmann-Formel beschreibt diese Daten (ΔAICc 1.2 zur besten; Residuen ohne System, "
       "Runs-Test p = 0.41)."},
      {"waves, far behind three Sellmeier terms",
       {{"hartmann", 212.0, 4e-5, true, 0.0004}, {"sellmeier3", 0.0, 1e-6, true, 0.3}},
       "Die Hartmann-Formel reicht hier nicht: ihre Residuen laufen in Wellen (Runs-Test "
       "p = 0.0004) und sind 40-mal größer als die der Sellmeier-Formel (3 Terme, ΔAICc 212)."},
      {"the best itself",
       {{"hartmann", 0.0, 2e-6, true, 0.7}, {"schott", 3.5, 1.9e-6, true, 0.5}},
       "Die Hartmann-Formel beschreibt diese Daten (die beste nach AICc; Residuen ohne System, "
       "Runs-Test p = 0.7)."},
      {"the best, but in waves",
       {{"hartmann", 0.0, 2e-6, true, 1e-9}, {"schott", 3.5, 1.9e-6, true, 0.5}},
       "Die Hartmann-Formel passt von den " + std::string(FormulaCountInGerman()) +
           " am besten, aber ihre Residuen laufen in Wellen (Runs-Test p < 0.0001): keine der "
           "Formeln beschreibt diese Daten ganz."},
      {"no system, but far behind",
       {{"hartmann", 25.3, 5e-6, true, 0.2}, {"schott", 0.0, 2e-6, true, 0.5}},
       "Die Hartmann-Formel reicht hier nicht: ihre Residuen sind 2.5-mal größer als die der "
       "Schott-Formel (ΔAICc 25.3)."},
      {"the only one fitted",
       {{"hartmann", 0.0, 2e-6, true, 0.72}},
       "Die Hartmann-Formel ließ sich als einzige anpassen; ihre Residuen zeigen kein System "
       "(Runs-Test p = 0.72)."},
      {"the only one fitted, no runs test",
       {{"hartmann", 0.0, 2e-6, false, 0.0}},
       "Die Hartmann-Formel ließ sich als einzige anpassen; ihre Residuen zeigen kein System "
       "(kein Runs-Test)."},
      {"not fitted",
       {},
       "Die Hartmann-Formel ließ sich nicht anpassen (weniger als 5 Paare (AICc braucht k + 2))."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ComparisonVerdict(Comparison(c.fitted)), c.verdict);
  }
}

TEST(ComparisonFormats, SkippedFormulasAndTheBestInJsonAndCsv) {
  const ModelComparison c =
      Comparison({{"hartmann", 30.0, 4e-5, true, 0.0004}, {"cauchy", 0.0, 1e-6, false, 0.0}});
  const std::string json = ComparisonJson(c);
  EXPECT_EQ(
      json.rfind(
          ",\"models\":[{\"name\":\"hartmann\",\"k\":3,\"converged\":true,\"parameters\":{\"n0\":",
          0),
      0u);
  EXPECT_NE(json.find("{\"name\":\"schott\",\"converged\":false,\"skipped\":\"fewer than 8 pairs "
                      "(AICc needs k + 2)\"}"),
            std::string::npos);
  EXPECT_NE(json.find("\"runs_z\":null,\"runs_p\":null"), std::string::npos);  // cauchy: no test
  EXPECT_NE(json.find("\"nd\":null,\"vd\":null,\"vd_error\":null"), std::string::npos);
  EXPECT_EQ(json.substr(json.size() - 23), "],\"best_model\":\"cauchy\"");
  EXPECT_EQ(ComparisonJson(Comparison({})).substr(0, 10), ",\"models\":");
  EXPECT_NE(ComparisonJson(Comparison({})).find("\"best_model\":null"), std::string::npos);

  // CSV: a header and six rows of as many fields, the best marked.
  const auto fields = [](const std::string& row) {
    return std::count(row.begin(), row.end(), ',') + 1;
  };
  const std::string header = ComparisonCsvHeader();
  const std::string rows = ComparisonCsvRows("a,b.csv", c);
  ASSERT_EQ(header.substr(header.size() - 2), "\r\n");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < rows.size();) {
    const std::size_t end = rows.find("\r\n", at);
    lines.push_back(rows.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), DispersionModels().size());
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(line.rfind("\"a,b.csv\",", 0), 0u);
    EXPECT_EQ(fields(line) - 1, fields(header.substr(0, header.size() - 2)));  // the quoted comma
  }
  EXPECT_EQ(lines[1].rfind("\"a,b.csv\",cauchy,3,,true,", 0), 0u);
  EXPECT_EQ(lines[3].rfind("\"a,b.csv\",schott,6,fewer than 8 pairs (AICc needs k + 2),,", 0), 0u);
}

}  // namespace
}  // namespace hartmann
