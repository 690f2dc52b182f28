#include "formats/comparison_csv.h"

#include <cstddef>
#include <limits>
#include <string>

#include "fit/models.h"
#include "formats/json_text.h"
#include "formats/number_text.h"
#include "formats/reason_texts.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

// JSON's null is an empty field.
std::string Cell(double value) {
  const std::string text = ShortestDouble(value);
  return text == "null" ? "" : text;
}

std::string Row(std::string_view file, const ComparedModel& m, bool best) {
  std::string row = CsvField(file);
  row.append(",").append(m.model->name).append(",").append(std::to_string(m.model->k));
  row.append(",").append(CsvField(m.skipped)).append(",");
  if (!m.skipped.empty()) return row.append(14 + 2 * kMostParameters, ',').append("\r\n");
  const double none = std::numeric_limits<double>::quiet_NaN();
  row += best ? "true" : "false";
  for (const double v :
       {m.ss, m.m0, m.aicc, m.bic, m.delta_aicc, m.weight,
        m.tests.runs_test ? m.tests.runs_z : none, m.tests.runs_test ? m.tests.runs_p : none,
        m.tests.durbin_watson, m.residual_rms, m.residual_max, m.has_abbe ? m.nd.value : none,
        m.has_abbe ? m.vd.value : none, m.has_abbe ? m.vd.error : none}) {
    row += ',';
    row += Cell(v);
  }
  for (std::size_t j = 0; j < kMostParameters; ++j) {
    row += ",";
    if (j < m.model->k)
      row += Cell(m.fit.p[j]) + "," + Cell(m.errors[j]);
    else
      row += ",";
  }
  return row + "\r\n";
}

}  // namespace

std::string ComparisonCsvHeader() {
  std::string row =
      "file,model,k,skipped,best,ss,m0,aicc,bic,delta_aicc,weight,runs_z,runs_p,durbin_watson,"
      "residual_rms,residual_max,nd,vd,vd_error";
  for (std::size_t j = 1; j <= kMostParameters; ++j) {
    const std::string number = std::to_string(j);
    row.append(",p").append(number).append(",p").append(number).append("_error");
  }
  return row + "\r\n";
}

std::string ComparisonCsvRows(std::string_view file_utf8, const ModelComparison& comparison) {
  std::string rows;
  for (std::size_t m = 0; m < comparison.models.size(); ++m) {
    rows += Row(file_utf8, comparison.models[m], static_cast<std::ptrdiff_t>(m) == comparison.best);
  }
  return rows;
}

std::string ComparisonCsvRowsWithout(std::string_view file_utf8, std::string_view problem) {
  std::string rows;
  for (const Model& model : DispersionModels()) {
    ComparedModel m;
    m.model = &model;
    m.skipped = problem.empty() ? std::string("no comparison") : std::string(problem);
    rows += Row(file_utf8, m, false);
  }
  return rows;
}

std::string ComparisonCsvRowsOf(const FileReport& report) {
  const std::string file = ToUtf8(report.path);
  if (report.has_comparison) return ComparisonCsvRows(file, report.comparison);
  return ComparisonCsvRowsWithout(file, ProblemText(report));
}

}  // namespace hartmann
