#include "formats/json_report.h"

#include <cstddef>
#include <string>

#include "fit/derived_values.h"
#include "formats/comparison_json.h"
#include "formats/json_text.h"
#include "formats/note_texts.h"
#include "formats/number_text.h"
#include "formats/reason_texts.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

constexpr int kSchema = 1;

std::string Key(const char* name) {
  return std::string(",\"") + name + "\":";
}

std::string Bool(bool value) {
  return value ? "true" : "false";
}

std::string Notes(const LoadNotes& notes) {
  std::string text = "[";
  for (std::size_t k = 0; k < notes.lines.size(); ++k) {
    const NotedLine& noted = notes.lines[k];
    if (k > 0) text += ",";
    text += "{\"line\":" + std::to_string(noted.line) + ",\"kind\":\"" +
            std::string(NoteKindKey(noted.kind)) + "\",\"text\":" + JsonString(noted.text) + "}";
  }
  return text + "]";
}

std::string At(const FileReport& r) {
  std::string text = "[";
  for (std::size_t k = 0; k < r.at.size(); ++k) {
    const AtResult& at = r.at[k];
    if (k > 0) text += ",";
    text += "{\"x\":" + (at.has_x ? ShortestDouble(at.x) : "null");
    text += ",\"name\":" + (at.position.line.empty() ? "null" : JsonString(at.position.line));
    text += ",\"n\":" + (at.has_value ? ShortestDouble(at.n.value) : "null");
    text += ",\"error\":" + (at.has_value ? ShortestDouble(at.n.error) : "null");
    text += ",\"extrapolated\":" + (at.has_x ? Bool(at.extrapolated) : "null") + "}";
  }
  return text + "]";
}

std::string Abbe(const FileReport& r) {
  if (!r.has_abbe) return "null";
  const AbbeResult& a = r.abbe;
  return "{\"nd\":" + ShortestDouble(a.d.n.value) + ",\"vd\":" + ShortestDouble(a.vd.value) +
         ",\"vd_error\":" + ShortestDouble(a.vd.error) + ",\"ne\":" + ShortestDouble(a.e.n.value) +
         ",\"ve\":" + ShortestDouble(a.ve.value) + ",\"ve_error\":" + ShortestDouble(a.ve.error) +
         "}";
}

void Residuals(const FileReport& r, const MeasurementTable& table, ReportOutput& out) {
  Emit(out, Key("residuals"));
  if (!r.has_fit) {
    Emit(out, "null");
    return;
  }
  Emit(out, "[");
  for (std::int64_t i = 1; i <= table.count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const float n = table.n[k];
    const double fitted = FittedIndex(r.run.parameters, table.x[k]);
    LineBuffer row;
    PutText(row, i > 1 ? ",{\"line\":" : "{\"line\":");
    PutInteger(row, i);
    PutText(row, ",\"x\":");
    PutShortestFloat(row, table.x[k]);
    PutText(row, ",\"n\":");
    PutShortestFloat(row, n);
    PutText(row, ",\"n_fit\":");
    PutShortestDouble(row, fitted);
    PutText(row, ",\"residual\":");
    PutShortestDouble(row, double{n} - fitted);
    PutText(row, "}");
    Emit(out, Text(row));
  }
  Emit(out, "]");
}

}  // namespace

void WriteJsonReport(const FileReport& r, const MeasurementTable& table,
                     const ReportOptions& options, ReportOutput& out) {
  const bool fit = r.has_fit;
  const ModelParameters& p = r.run.parameters;
  const MeanErrors& m = r.run.mean_errors;
  const Covariance& v = r.covariance;
  const DataSummary& d = r.data;
  const auto floating = [fit](float value) { return fit ? ShortestFloat(value) : "null"; };
  const auto real = [fit](double value) { return fit ? ShortestDouble(value) : "null"; };

  std::string text = "{\"schema\":" + std::to_string(kSchema);
  text += Key("file") + JsonString(ToUtf8(r.path));
  text += Key("pairs") + (r.loaded ? std::to_string(r.pairs) : "null");
  text += Key("notes") + (r.loaded ? Notes(r.notes) : "null");
  text += Key("iterations") + (r.loaded ? std::to_string(r.run.iterations) : "null");
  std::string converged = "false";
  if (r.run.end == FitEnd::kConverged) converged = "true";
  if (r.run.end == FitEnd::kIterationsRun) converged = "null";
  text += Key("converged") + converged;
  text += Key("n0") + floating(p.n0) + Key("c") + floating(p.c) + Key("x0") + floating(p.x0);
  text += Key("n0_error") + floating(m.m_n0) + Key("c_error") + floating(m.m_c) + Key("x0_error") +
          floating(m.m_x0);
  text += Key("m0") + real(v.m0);
  text += Key("dof") + (fit ? std::to_string(r.pairs - 3) : "null");
  text += Key("correlation") +
          (fit ? "{\"n0_c\":" + ShortestDouble(v.n0_c) + ",\"n0_x0\":" + ShortestDouble(v.n0_x0) +
                     ",\"c_x0\":" + ShortestDouble(v.c_x0) + "}"
               : "null");
  text += Key("residual_rms") + real(d.residual_rms) + Key("residual_max") + real(d.residual_max);
  text += Key("residual_max_line") + (fit ? std::to_string(d.residual_max_line) : "null");
  text += Key("unit") + (r.unit.unit == XUnit::kUnknown
                             ? std::string("null")
                             : "\"" + std::string(UnitKey(r.unit.unit)) + "\"");
  text += Key("at") + (r.loaded ? At(r) : "[]");
  text += Key("abbe") + Abbe(r);
  const std::string problem = ProblemText(r);
  text += Key("problem") + (problem.empty() ? "null" : JsonString(problem));
  if (options.compare) {
    // A file without pairs has no comparison: every formula is skipped, none is best.
    text += r.has_comparison ? ComparisonJson(r.comparison) : ",\"models\":[],\"best_model\":null";
  }
  Emit(out, text);
  if (options.residuals) Residuals(r, table, out);
  Emit(out, "}\n");
}

}  // namespace hartmann
