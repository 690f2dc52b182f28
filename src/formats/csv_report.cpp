/*
 * Writes the report as CSV: WriteCsvHeader gives the header row and WriteCsvRow the row or rows of
 * one file. Both choose among three layouts from the same options, comparison first, then
 * residuals, then one row per file, so both must be given the same options. In the last layout the
 * fields are joined by hand, and their order must match the header's names.
 */
#include "formats/csv_report.h"

#include <cstddef>
#include <string>

#include "formats/comparison_csv.h"
#include "formats/json_text.h"
#include "formats/number_text.h"
#include "formats/reason_texts.h"
#include "formats/report_warnings.h"
#include "formats/residuals_csv.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

// JSON's null is an empty field here.
std::string Cell(const std::string& json_number) {
  return json_number == "null" ? "" : json_number;
}

// The problem in German, for the column beside the English one: why the file has no values,
// or the warnings of its text report.
std::string GermanProblem(const FileReport& r) {
  // A file that was not loaded has its reason here; its warnings are not looked at.
  if (!r.loaded) return "Die Datei kann nicht geladen werden: " + ToUtf8(r.load_reason);
  std::string text;
  for (const ::ReportWarning& warning : r.warnings) {
    if (!text.empty()) text += "; ";
    text += warning.text;
  }
  return text;
}

}  // namespace

void WriteCsvHeader(const ReportOptions& options, ReportOutput& out) {
  if (options.compare) {
    // --compare: a row per file and formula instead.
    Emit(out, ComparisonCsvHeader());
    return;
  }
  if (options.residuals) {
    WriteResidualsCsvHeader(out);  // a row per pair instead
    return;
  }
  std::string row =
      "file,precision,pairs,iterations,converged,n0,n0_error,c,c_error,x0,x0_error,m0,dof,"
      "corr_n0_c,corr_n0_x0,corr_c_x0,residual_rms,chi2,chi2_dof,chi2_p,nd,vd,vd_error,ne,ve,"
      "ve_error";
  // Two columns per position. The label goes through CsvField because the position stands in it as
  // it was written, and a comma there would split the field.
  for (const AtPosition& at : options.at) {
    const std::string label = std::string("n(").append(at.written).append(")");
    row += ',';
    row += CsvField(label);
    row += ',';
    row += CsvField(label + "_error");
  }
  row += ",excluded,problem,problem_de,warnings\r\n";
  Emit(out, row);
}

void WriteCsvRow(const FileReport& r, const ReportOptions& options, ReportOutput& out) {
  if (options.compare) {
    Emit(out, ComparisonCsvRowsOf(r));
    return;
  }
  if (options.residuals) {
    WriteResidualsCsvRows(r, out);
    return;
  }
  const bool fit = r.has_fit;
  const HartmannValues& p = r.parameters;
  const HartmannValues& m = r.errors;
  const bool floats = r.precision == Precision::kFloat;
  const Covariance& v = r.covariance;
  // A float fit is written with the shortest digits that identify the float: 0.1f gives 0.1, while
  // the same value taken as a double would give 0.10000000149011612.
  const auto floating = [fit, floats](double value) {
    if (!fit) return std::string();
    return Cell(floats ? ShortestFloat(static_cast<float>(value)) : ShortestDouble(value));
  };
  const auto real = [fit](double value) { return fit ? Cell(ShortestDouble(value)) : ""; };
  // The χ² fields need weights as well as a fit; otherwise they stay empty but keep their place in
  // the row.
  const auto weighted = [fit, &r](double value) {
    return fit && r.weighted ? Cell(ShortestDouble(value)) : "";
  };
  const auto abbe = [&r](double value) { return r.has_abbe ? Cell(ShortestDouble(value)) : ""; };

  std::string row = CsvField(ToUtf8(r.path));
  row += floats ? ",float" : ",double";
  row += "," + (r.loaded ? std::to_string(r.pairs) : "");
  row += "," + (r.loaded ? std::to_string(r.run.iterations) : "");
  // Three outcomes: true when converged, empty when the run simply did its iterations, false for
  // the rest.
  std::string converged = "false";
  if (r.run.end == FitEnd::kConverged) converged = "true";
  if (r.run.end == FitEnd::kIterationsRun) converged = "";
  row += "," + converged;
  row += "," + floating(p.n0) + "," + floating(m.n0);
  row += "," + floating(p.c) + "," + floating(m.c);
  row += "," + floating(p.x0) + "," + floating(m.x0);
  // Degrees of freedom are the pairs less the three parameters: 10 pairs leave 7.
  row += "," + real(v.m0) + "," + (fit ? std::to_string(r.pairs - 3) : "");
  row += "," + real(v.n0_c) + "," + real(v.n0_x0) + "," + real(v.c_x0);
  row += "," + real(r.data.residual_rms);
  row += "," + weighted(r.chi2) + "," + weighted(r.chi2_dof) + "," + weighted(r.chi2_p);
  const AbbeResult& a = r.abbe;
  row += "," + abbe(a.d.n.value) + "," + abbe(a.vd.value) + "," + abbe(a.vd.error);
  row += "," + abbe(a.e.n.value) + "," + abbe(a.ve.value) + "," + abbe(a.ve.error);
  // A file that could not be read has no values, but the fields of each position all the same.
  for (std::size_t k = 0; k < options.at.size(); ++k) {
    // r.at may be shorter than options.at, so the index is checked before the element is read.
    const bool value = k < r.at.size() && r.at[k].has_value;
    row += ',';
    if (value) row += Cell(ShortestDouble(r.at[k].n.value));
    row += ',';
    if (value) row += Cell(ShortestDouble(r.at[k].n.error));
  }
  std::string excluded;
  for (const std::int64_t line : r.excluded) {
    if (!excluded.empty()) excluded += ' ';
    excluded += std::to_string(line);
  }
  row += "," + excluded + "," + CsvField(ProblemText(r)) + "," + CsvField(GermanProblem(r)) + "," +
         CsvField(WarningCodes(r.warnings)) + "\r\n";
  Emit(out, row);
}

}  // namespace hartmann
