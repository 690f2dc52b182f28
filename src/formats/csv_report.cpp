#include "formats/csv_report.h"

#include <cstddef>
#include <string>

#include "formats/json_text.h"
#include "formats/number_text.h"
#include "formats/reason_texts.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

// JSON's null is an empty field here.
std::string Cell(const std::string& json_number) {
  return json_number == "null" ? "" : json_number;
}

}  // namespace

void WriteCsvHeader(const ReportOptions& options, ReportOutput& out) {
  std::string row =
      "file,pairs,iterations,converged,n0,n0_error,c,c_error,x0,x0_error,m0,dof,"
      "corr_n0_c,corr_n0_x0,corr_c_x0,residual_rms";
  for (const AtPosition& at : options.at) {
    row += ',';
    row += CsvField(std::string("n(").append(at.written).append(")"));
  }
  row += ",problem\r\n";
  Emit(out, row);
}

void WriteCsvRow(const FileReport& r, const ReportOptions& options, ReportOutput& out) {
  const bool fit = r.has_fit;
  const ModelParameters& p = r.run.parameters;
  const MeanErrors& m = r.run.mean_errors;
  const Covariance& v = r.covariance;
  const auto floating = [fit](float value) { return fit ? Cell(ShortestFloat(value)) : ""; };
  const auto real = [fit](double value) { return fit ? Cell(ShortestDouble(value)) : ""; };

  std::string row = CsvField(ToUtf8(r.path));
  row += "," + (r.loaded ? std::to_string(r.pairs) : "");
  row += "," + (r.loaded ? std::to_string(r.run.iterations) : "");
  std::string converged = "false";
  if (r.run.end == FitEnd::kConverged) converged = "true";
  if (r.run.end == FitEnd::kIterationsRun) converged = "";
  row += "," + converged;
  row += "," + floating(p.n0) + "," + floating(m.m_n0);
  row += "," + floating(p.c) + "," + floating(m.m_c);
  row += "," + floating(p.x0) + "," + floating(m.m_x0);
  row += "," + real(v.m0) + "," + (fit ? std::to_string(r.pairs - 3) : "");
  row += "," + real(v.n0_c) + "," + real(v.n0_x0) + "," + real(v.c_x0);
  row += "," + real(r.data.residual_rms);
  // A file that could not be read has no values, but a field for each position all the same.
  for (std::size_t k = 0; k < options.at.size(); ++k) {
    const bool value = k < r.at.size() && r.at[k].has_value;
    row += ',';
    if (value) row += Cell(ShortestDouble(r.at[k].n.value));
  }
  row += "," + CsvField(ProblemText(r)) + "\r\n";
  Emit(out, row);
}

}  // namespace hartmann
