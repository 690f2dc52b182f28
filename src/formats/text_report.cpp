#include "formats/text_report.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "fit/derived_values.h"
#include "fit/fraunhofer_lines.h"
#include "formats/comparison_text.h"
#include "formats/note_texts.h"
#include "formats/number_text.h"
#include "formats/physicist_rounding.h"
#include "formats/reason_texts.h"
#include "measurements/note_wording.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

void Line(ReportOutput& out, const std::string& text) {
  Emit(out, text);
  Emit(out, "\n");
}

std::string Count(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Padded(std::string text, std::size_t width) {
  // Width in characters, not bytes.
  const std::size_t columns = CountUtf8Characters(text);
  if (columns < width) text.append(width - columns, ' ');
  return text;
}

std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string FloatText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Infinity" : "-Infinity";
  return ShortestFloat(value);
}

std::string UnitSuffix(const FileReport& r) {
  std::string suffix;
  if (r.unit.unit != XUnit::kUnknown) suffix.append(" ").append(UnitText(r.unit.unit));
  return suffix;
}

void WriteNotes(const FileReport& r, ReportOutput& out) {
  const LoadNotes& notes = r.notes;
  std::int64_t total = 0;
  for (const std::int64_t count : notes.counts) total += count;
  if (total == 0) {
    Line(out, "Hinweise zum Lesen: keine (jede Zeile ist ein Paar x,n)");
    return;
  }
  Line(out, "Hinweise zum Lesen:");
  for (std::size_t k = 0; k < kNoteKinds; ++k) {
    if (notes.counts[k] == 0) continue;
    Line(out, "  " + Count(notes.counts[k], "Zeile", "Zeilen") + " " +
                  std::string(KindOfLines(static_cast<NoteKind>(k))));
  }
  std::vector<NotedLine> lines = notes.lines;
  std::stable_sort(lines.begin(), lines.end(),
                   [](const NotedLine& a, const NotedLine& b) { return a.line < b.line; });
  for (const NotedLine& noted : lines) {
    // An empty line is named as the box names it.
    const std::string text = noted.text.empty() ? "leer" : "„" + ValidUtf8(noted.text) + "“";
    Line(out, "  Zeile " + std::to_string(noted.line) + " (" + text +
                  "): " + WhatTheRulesDid(notes, noted));
  }
  if (static_cast<std::int64_t>(lines.size()) < total) {
    Line(out, "  (von jeder Art die ersten " + std::to_string(LoadNotes::kLinesKeptPerKind) +
                  " Zeilen)");
  }
  const std::string advice = NoteAdvice(notes);
  if (!advice.empty()) Line(out, "  " + advice);
}

void WriteParameters(const FileReport& r, ReportOutput& out) {
  const ModelParameters& p = r.run.parameters;
  const MeanErrors& m = r.run.mean_errors;
  Line(out, "Parameter mit mittlerem Fehler:");
  Line(out, "  n0 = " + ValueWithError(p.n0, m.m_n0, true));
  Line(out, "  c  = " + ValueWithError(p.c, m.m_c, true));
  Line(out, "  x0 = " + ValueWithError(p.x0, m.m_x0, true));
}

void WriteQuality(const FileReport& r, ReportOutput& out) {
  const DataSummary& d = r.data;
  Line(out, "Güte der Anpassung:");
  Line(out, "  Freiheitsgrade N - 3 = " + std::to_string(r.pairs - 3));
  Line(out, "  mittlerer Fehler der Gewichtseinheit m0 = √(vv / (N - 3)) = " +
                SignificantDigits(r.covariance.m0, 3));
  Line(out, "  Residuen n - n_fit: RMS " + SignificantDigits(d.residual_rms, 3) + ", größtes " +
                SignificantDigits(d.residual_max, 3) + " in Zeile " +
                std::to_string(d.residual_max_line));
}

std::string Correlation(double value) {
  return RightAligned(FixedDecimals(value, 4), 9);
}

void WriteCorrelations(const FileReport& r, ReportOutput& out) {
  const Covariance& v = r.covariance;
  Line(out, "Korrelationen:");
  Line(out, "       " + RightAligned("n0", 9) + RightAligned("c", 9) + RightAligned("x0", 9));
  Line(out, "  n0   " + Correlation(1.0));
  Line(out, "  c    " + Correlation(v.n0_c) + Correlation(1.0));
  Line(out, "  x0   " + Correlation(v.n0_x0) + Correlation(v.c_x0) + Correlation(1.0));
}

void WriteUnit(const FileReport& r, ReportOutput& out) {
  const std::string unit(UnitText(r.unit.unit));
  if (r.unit.unit == XUnit::kUnknown) {
    Line(out,
         "Einheit von x: unbekannt (nicht jedes x liegt zwischen 180 und 3000 oder zwischen "
         "0.18 und 3); Fraunhofer-Linien und Abbe-Zahlen gibt es mit --unit nm oder --unit um");
  } else if (r.unit.guessed) {
    Line(out, "Einheit von x: " + unit + " (aus den Daten: jedes x liegt zwischen " +
                  (r.unit.unit == XUnit::kNanometre ? "180 und 3000" : "0.18 und 3") +
                  "; sonst --unit angeben)");
  } else {
    Line(out, "Einheit von x: " + unit + " (--unit)");
  }
}

std::string Extrapolated(bool extrapolated) {
  return extrapolated ? "  extrapoliert" : "";
}

std::string IndexLabel(const FileReport& r, const AtResult& at) {
  if (at.position.line.empty()) return "n(" + SignificantDigits(at.x, 10) + UnitSuffix(r) + ")";
  return "n_" + at.position.line;
}

// "n_d    = 1.5167970 ± 0.0000018  (587.5618 nm, He)": the label padded to the width.
std::string IndexLine(const FileReport& r, const AtResult& at, std::size_t width) {
  std::string where;
  if (!at.position.line.empty()) {
    // A line's wavelength as the catalogues write it in nm; in um the value divided by 1000.
    const auto line = FindFraunhoferLine(at.position.line);
    const std::string x =
        r.unit.unit == XUnit::kNanometre ? std::string(line->written) : ShortestDouble(at.x);
    where = "  (" + x + UnitSuffix(r) + ", " + std::string(line->source) + ")";
  }
  return Padded(IndexLabel(r, at), width) + " = " + ValueWithError(at.n.value, at.n.error, false) +
         where + Extrapolated(at.extrapolated);
}

void WriteAt(const FileReport& r, ReportOutput& out) {
  std::size_t width = 6;
  for (const AtResult& at : r.at) width = std::max(width, IndexLabel(r, at).size());
  Line(out, "n an den verlangten Stellen (--at):");
  for (const AtResult& at : r.at) {
    if (!at.has_x) {
      Line(out, "  " + Padded(IndexLabel(r, at), width) +
                    " = ?  (die Einheit von x ist unbekannt: --unit nm oder --unit um)");
    } else {
      Line(out, "  " + IndexLine(r, at, width));
    }
  }
}

void WriteAbbe(const FileReport& r, ReportOutput& out) {
  const AbbeResult& a = r.abbe;
  Line(out, "Brechzahlen an den Fraunhofer-Linien und Abbe-Zahlen:");
  Line(out, "  " + IndexLine(r, a.d, 6));
  Line(out, "  " + IndexLine(r, a.f, 6));
  Line(out, "  " + IndexLine(r, a.c, 6));
  Line(out, "  ν_d = (n_d - 1) / (n_F - n_C) = " + ValueWithError(a.vd.value, a.vd.error, false) +
                Extrapolated(a.vd_extrapolated));
  Line(out, "  " + IndexLine(r, a.e, 6));
  Line(out, "  " + IndexLine(r, a.f_prime, 6));
  Line(out, "  " + IndexLine(r, a.c_prime, 6));
  Line(out, "  ν_e = (n_e - 1) / (n_F' - n_C') = " + ValueWithError(a.ve.value, a.ve.error, false) +
                Extrapolated(a.ve_extrapolated));
}

void WriteRange(const FileReport& r, ReportOutput& out) {
  Line(out, "Bereich der Daten: x von " + FloatText(r.data.x_min) + " bis " +
                FloatText(r.data.x_max) + UnitSuffix(r) + " (außerhalb davon ist extrapoliert)");
}

void WriteResiduals(const FileReport& r, const MeasurementTable& table, ReportOutput& out) {
  const ModelParameters& p = r.run.parameters;
  const std::size_t width = std::max<std::size_t>(5, std::to_string(table.count).size());
  Line(out, "Residuen (--residuals):");
  Line(out, "  " + RightAligned("Zeile", width) + "  " + RightAligned("x", 14) + "  " +
                RightAligned("n", 14) + "  " + RightAligned("n_fit", 16) + "  " +
                RightAligned("n - n_fit", 10));
  for (std::int64_t i = 1; i <= table.count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double fitted = FittedIndex(p, table.x[k]);
    LineBuffer row;
    PutText(row, "  ");
    PutAlignedInteger(row, i, width);
    PutText(row, "  ");
    PutAlignedFloat(row, table.x[k], 14);
    PutText(row, "  ");
    PutAlignedFloat(row, table.n[k], 14);
    PutText(row, "  ");
    PutAlignedSignificant(row, fitted, 10, 16);
    PutText(row, "  ");
    PutAlignedSignificant(row, double{table.n[k]} - fitted, 3, 10);
    PutText(row, "\n");
    Emit(out, Text(row));
  }
}

}  // namespace

std::string ValueWithError(double value, double error, bool float_value) {
  if (std::isnan(value) || std::isinf(value)) return SignificantDigits(value, 9);
  const std::string plain =
      float_value ? ShortestFloat(static_cast<float>(value)) : SignificantDigits(value, 9);
  if (error == 0.0) return plain + " ± 0";
  if (const auto text = FormatWithError(value, error)) return *text;
  return plain + " (Fehler nicht bestimmbar)";
}

void WriteTextReport(const FileReport& r, const MeasurementTable& table,
                     const ReportOptions& options, ReportOutput& out) {
  Line(out, "Datei: " + ToUtf8(r.path));
  if (!r.loaded) {
    Line(out, "Die Datei kann nicht geladen werden: " + ToUtf8(r.load_reason));
    Line(out, "");
    return;
  }
  Line(out, "Gelesen: " + Count(r.pairs, "Paar", "Paare") + " (eine Zeile je Paar), " +
                std::string(EncodingText(r.notes.encoding)));
  WriteNotes(r, out);
  Line(out, "Modell: n = n0 + c / (x - x0)");
  Line(out, "Anpassung: " + FitEndText(r));
  Line(out, "");
  if (r.has_fit) {
    WriteParameters(r, out);
    Line(out, "");
    WriteQuality(r, out);
    Line(out, "");
    WriteCorrelations(r, out);
    Line(out, "");
  }
  WriteUnit(r, out);
  if (r.pairs > 0) WriteRange(r, out);
  Line(out, "");
  if (r.has_fit && !r.at.empty()) {
    WriteAt(r, out);
    Line(out, "");
  }
  if (r.has_abbe) {
    WriteAbbe(r, out);
    Line(out, "");
  }
  if (r.has_comparison) {
    for (const std::string& line : ComparisonTextLines(r.comparison)) Line(out, line);
    Line(out, "");
  }
  if (!r.plot_path.empty()) {
    Line(out, "Bild: " + ToUtf8(r.plot_path) +
                  (r.plot_written ? "" : " (nicht geschrieben: " + ToUtf8(r.plot_reason) + ")"));
    Line(out, "");
  }
  if (r.warnings.empty()) {
    Line(out, "Warnungen: keine");
  } else {
    Line(out, "Warnungen:");
    for (const ReportWarning warning : r.warnings) Line(out, "  " + WarningText(r, warning));
  }
  if (r.has_fit && options.residuals) {
    Line(out, "");
    WriteResiduals(r, table, out);
  }
  Line(out, "");
}

}  // namespace hartmann
