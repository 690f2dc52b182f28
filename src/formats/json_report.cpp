/*
 * Turns the report of one file into a JSON object, written by hand as text rather than through a
 * JSON library. WriteJsonReport appends the members in a fixed order to one string, and small
 * helpers return the nested arrays and objects ready to append. The residuals are the exception:
 * they go row by row straight to the output, so the string must be emitted before them and the
 * closing brace after them. What could not be read or fitted mostly appears as null under its
 * usual key, so readers find the same keys whether or not the fit worked.
 */
#include "formats/json_report.h"

#include <cstddef>
#include <string>

#include "fit/derived_values.h"
#include "formats/comparison_json.h"
#include "formats/json_text.h"
#include "formats/note_texts.h"
#include "formats/number_text.h"
#include "formats/reason_texts.h"
#include "lab_files/read_description_wording.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

constexpr int kSchema = 2;

// The comma comes first, so a key can only follow an earlier member: Key("dof") gives ,"dof": and
// the caller appends the value. The name goes in unescaped and must need no escaping.
std::string Key(const char* name) {
  return std::string(",\"") + name + "\":";
}

std::string Bool(bool value) {
  return value ? "true" : "false";
}

// The text of a noted line comes from the input, so it passes through JsonString; the kind is a
// fixed name and is quoted directly.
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

// What the reading found: the lenient reading's dialect, or the line rules of --strict.
std::string Read(const FileReport& r) {
  // A strict reading has no dialect to describe, so this shorter object carries only the encoding,
  // taken from the load notes instead of r.read. Readers must look at "strict" before expecting
  // the other keys.
  if (!r.lenient) {
    return "{\"strict\":true,\"encoding\":\"" +
           std::string(r.notes.encoding == TextEncoding::kUtf8      ? "utf-8"
                       : r.notes.encoding == TextEncoding::kUtf16Le ? "utf-16le"
                                                                    : "utf-16be") +
           "\"}";
  }
  const ReadDescription& d = r.read;
  const auto column = [](const UsedColumn& c) {
    // Column number 0 means that no column was used for this quantity, so the whole entry becomes
    // null. A used column without a heading keeps its number and has only a null heading.
    if (c.number == 0) return std::string("null");
    return "{\"number\":" + std::to_string(c.number) +
           ",\"heading\":" + (c.heading.empty() ? "null" : JsonString(c.heading)) + "}";
  };
  std::string text = "{\"strict\":false";
  text += ",\"encoding\":\"" + std::string(EncodingKey(d.encoding)) + "\"";
  text += ",\"separator\":\"" + std::string(SeparatorKey(d.separator)) + "\"";
  text += ",\"decimal\":\"" + std::string(DecimalKey(d.decimal_mark)) + "\"";
  text += ",\"quoted\":" + Bool(d.quoted);
  text += ",\"lines\":" + std::to_string(d.lines);
  text += ",\"data_lines\":" + std::to_string(d.data_lines);
  text += ",\"heading_lines\":" + std::to_string(d.heading_lines);
  text += ",\"comment_lines\":" + std::to_string(d.comment_lines);
  text += ",\"blank_lines\":" + std::to_string(d.blank_lines);
  text += ",\"skipped_lines\":" + std::to_string(d.skipped_lines);
  text += ",\"footer_lines\":" + std::to_string(d.footer_lines);
  text += ",\"columns\":{\"x\":" + column(d.x) + ",\"n\":" + column(d.n) + ",\"s\":" + column(d.s) +
          "}";
  text +=
      ",\"unit\":" + (d.unit == HeadingUnit::kNone ? std::string("null")
                                                   : "\"" + std::string(UnitKey(d.unit)) + "\"");
  text += ",\"remarks\":[";
  for (std::size_t k = 0; k < d.remarks.size(); ++k) {
    if (k > 0) text += ",";
    text += JsonString(d.remarks[k]);
  }
  text += "]";
  text += ",\"skipped\":[";
  // The notes are indexed by the kind of line, and only the skipped kind is listed here. The
  // entries come from skipped.first, while "skipped_lines" above is a separate count, so take the
  // total from there and not from the length of this array.
  const LabLineNotes& skipped = d.notes[static_cast<std::size_t>(LabLineKind::kSkipped)];
  for (std::size_t k = 0; k < skipped.first.size(); ++k) {
    const LabNotedLine& noted = skipped.first[k];
    if (k > 0) text += ",";
    text += "{\"line\":" + std::to_string(noted.line) + ",\"reason\":\"" +
            std::string(SkipReasonKey(noted.reason)) + "\",\"text\":" + JsonString(noted.text) +
            "}";
  }
  return text + "]}";
}

std::string At(const FileReport& r) {
  std::string text = "[";
  for (std::size_t k = 0; k < r.at.size(); ++k) {
    const AtResult& at = r.at[k];
    if (k > 0) text += ",";
    // has_x and has_value are tested separately: a position may have an x but no value, and then x
    // and "extrapolated" are given while n and its error are null.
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

// Writes its own leading comma through Key, so it relies on the object already being open in the
// output with at least one member. Emitting each row at once keeps memory use from growing with
// the number of pairs.
void Residuals(const FileReport& r, ReportOutput& out) {
  Emit(out, Key("residuals"));
  if (!r.has_fit) {
    Emit(out, "null");
    return;
  }
  Emit(out, "[");
  const ReportPairs& pairs = r.source;
  const bool floats = r.precision == Precision::kFloat;
  for (std::int64_t i = 0, count = pairs.Count(); i < count; ++i) {
    const double x = pairs.X(i);
    const double n = pairs.N(i);
    const double fitted = HartmannIndex(r.parameters, x);
    // A fresh buffer for each row. The longest row takes 157 of its 256 characters: 41 of fixed
    // text, 20 for the line number and four doubles of up to 24 each. Check this sum when adding a
    // member.
    LineBuffer row;
    PutText(row, i > 0 ? ",{\"line\":" : "{\"line\":");
    PutInteger(row, pairs.Line(i));
    PutText(row, ",\"x\":");
    // With float precision the measured values are printed as floats, because the widened double
    // would show digits that were never in the data: 1.6 as a float widens to 1.600000023841858.
    // The fitted value and the residual are computed in double and stay so.
    floats ? PutShortestFloat(row, static_cast<float>(x)) : PutShortestDouble(row, x);
    PutText(row, ",\"n\":");
    floats ? PutShortestFloat(row, static_cast<float>(n)) : PutShortestDouble(row, n);
    PutText(row, ",\"n_fit\":");
    PutShortestDouble(row, fitted);
    PutText(row, ",\"residual\":");
    PutShortestDouble(row, n - fitted);
    PutText(row, "}");
    Emit(out, Text(row));
  }
  Emit(out, "]");
}

// {"code", "text", "lines"} for each warning, in the report's order.
std::string Warnings(const FileReport& r) {
  std::string text = "[";
  for (std::size_t k = 0; k < r.warnings.size(); ++k) {
    const ::ReportWarning& warning = r.warnings[k];
    if (k > 0) text += ",";
    text += "{\"code\":" + JsonString(warning.code) + ",\"text\":" + JsonString(warning.text) +
            ",\"lines\":[";
    for (std::size_t j = 0; j < warning.lines.size(); ++j) {
      if (j > 0) text += ",";
      text += std::to_string(warning.lines[j]);
    }
    text += "]}";
  }
  return text + "]";
}

}  // namespace

void WriteJsonReport(const FileReport& r, const ReportOptions& options, ReportOutput& out) {
  const bool fit = r.has_fit;
  const HartmannValues& p = r.parameters;
  const HartmannValues& m = r.errors;
  const bool floats = r.precision == Precision::kFloat;
  const Covariance& v = r.covariance;
  const DataSummary& d = r.data;
  // A parameter or its error: a float's shortest text with --precision float.
  const auto floating = [fit, floats](double value) {
    if (!fit) return std::string("null");
    return floats ? ShortestFloat(static_cast<float>(value)) : ShortestDouble(value);
  };
  // Unlike the parameters, these statistics are written as doubles even with float precision.
  const auto real = [fit](double value) { return fit ? ShortestDouble(value) : "null"; };

  // The first member is spelled out because Key would put a comma right after the opening brace.
  std::string text = "{\"schema\":" + std::to_string(kSchema);
  text += Key("precision") + (floats ? "\"float\"" : "\"double\"");
  text += Key("file") + JsonString(ToUtf8(r.path));
  text += Key("pairs") + (r.loaded ? std::to_string(r.pairs) : "null");
  text += Key("notes") + (r.loaded ? Notes(r.notes) : "null");
  text += Key("read") + (r.loaded ? Read(r) : "null");
  text += Key("iterations") + (r.loaded ? std::to_string(r.run.iterations) : "null");
  text += Key("profile_evaluations") +
          (r.loaded && !floats ? std::to_string(r.double_fit.profile_evaluations) : "null");
  // Three states: true when the fit converged, null when it ended with kIterationsRun, which says
  // neither yes nor no, and false for any other end.
  std::string converged = "false";
  if (r.run.end == FitEnd::kConverged) converged = "true";
  if (r.run.end == FitEnd::kIterationsRun) converged = "null";
  text += Key("converged") + converged;
  text += Key("n0") + floating(p.n0) + Key("c") + floating(p.c) + Key("x0") + floating(p.x0);
  text += Key("n0_error") + floating(m.n0) + Key("c_error") + floating(m.c) + Key("x0_error") +
          floating(m.x0);
  text += Key("m0") + real(v.m0);
  // The three fitted parameters n0, c and x0 are taken off the pairs: 10 pairs leave 7 degrees of
  // freedom.
  text += Key("dof") + (fit ? std::to_string(r.pairs - 3) : "null");
  text += Key("weighted") + Bool(r.weighted);
  text += Key("errors_scaled") + Bool(r.errors_scaled);
  // The chi-squared values need both a fit and weights; an unweighted fit gives null for all
  // three.
  const auto weighted = [fit, &r](double value) {
    return fit && r.weighted ? ShortestDouble(value) : "null";
  };
  text += Key("chi2") + weighted(r.chi2) + Key("chi2_dof") + weighted(r.chi2_dof) + Key("chi2_p") +
          weighted(r.chi2_p);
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
  text += Key("excluded") + "[";
  for (std::size_t k = 0; k < r.excluded.size(); ++k) {
    if (k > 0) text += ",";
    text += std::to_string(r.excluded[k]);
  }
  text += "]" + Key("warnings") + Warnings(r);
  // Without the option these keys are absent, not null. The text is appended directly after the
  // warnings array, so each branch has to bring its own leading comma.
  if (options.compare) {
    // A file without pairs has no comparison: every formula is skipped, none is best.
    text += r.has_comparison ? ComparisonJson(r.comparison) : ",\"models\":[],\"best_model\":null";
  }
  Emit(out, text);
  if (options.residuals) Residuals(r, out);
  Emit(out, "}\n");
}

}  // namespace hartmann
