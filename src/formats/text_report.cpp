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
#include "lab_files/read_description_wording.h"
#include "measurements/note_wording.h"
#include "text/counted.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

void Line(ReportOutput& out, const std::string& text) {
  Emit(out, text);
  Emit(out, "\n");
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

void PutAlignedReal(LineBuffer& row, double value, bool floats, std::size_t width) {
  if (floats) {
    PutAlignedFloat(row, static_cast<float>(value), width);
  } else {
    PutAlignedShortest(row, value, width);
  }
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
    Line(out, "  " + Counted(notes.counts[k], "Zeile", "Zeilen") + " " +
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

void WriteLenientNotes(const FileReport& r, ReportOutput& out) {
  const std::vector<std::string> lines = DescribeLineNotes(r.read);
  if (lines.empty()) {
    Line(out, "Hinweise zum Lesen: keine (jede Zeile ist ein Paar)");
    return;
  }
  Line(out, "Hinweise zum Lesen:");
  for (const std::string& line : lines) Line(out, "  " + line);
}

void WriteParameters(const FileReport& r, ReportOutput& out) {
  const HartmannValues& p = r.parameters;
  const HartmannValues& m = r.errors;
  const bool floats = r.precision == Precision::kFloat;
  Line(out, "Parameter mit mittlerem Fehler:");
  Line(out, "  n0 = " + ValueWithError(p.n0, m.n0, floats));
  Line(out, "  c  = " + ValueWithError(p.c, m.c, floats));
  Line(out, "  x0 = " + ValueWithError(p.x0, m.x0, floats));
}

void WriteQuality(const FileReport& r, ReportOutput& out) {
  const DataSummary& d = r.data;
  Line(out, "Güte der Anpassung:");
  Line(out, "  Freiheitsgrade N - 3 = " + std::to_string(r.pairs - 3));
  if (r.precision == Precision::kDouble && r.pairs == 3) {
    Line(out,
         "  mittlerer Fehler der Gewichtseinheit m0: keiner (drei Paare lassen keinen "
         "Freiheitsgrad für eine Fehlerabschätzung)");
  } else {
    Line(out, "  mittlerer Fehler der Gewichtseinheit m0 = √(vv / (N - 3)) = " +
                  SignificantDigits(r.covariance.m0, 3));
  }
  if (r.weighted) {
    Line(out, "  gewichtet mit den Unsicherheiten der Spalte " + std::to_string(r.read.s.number) +
                  ": χ² = " + SignificantDigits(r.chi2, 4) +
                  ", χ²/(N - 3) = " + SignificantDigits(r.chi2_dof, 3) +
                  ", P(χ² größer) = " + SignificantDigits(r.chi2_p, 2));
    Line(out, "  " + ChiSquareVerdict(r));
    Line(out, r.errors_scaled
                  ? "  mittlere Fehler aus den Unsicherheiten mal √(χ²/(N - 3)) (--scale-errors)"
                  : "  mittlere Fehler aus den Unsicherheiten allein (mit --scale-errors mal "
                    "√(χ²/(N - 3)))");
  }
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
  Line(out, UnitOfXText(r));
}

std::string Extrapolated(bool extrapolated) {
  return extrapolated ? "  extrapoliert" : "";
}

// "n_d    = 1.5167970 ± 0.0000018  (587.5618 nm, He)": the label padded to the width.
std::string IndexLine(const FileReport& r, const AtResult& at, std::size_t width) {
  std::string where;
  if (!at.position.line.empty()) where = "  (" + LinePlaceText(r, at) + ")";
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
    } else if (!at.has_value) {
      Line(out, "  " + Padded(IndexLabel(r, at), width) +
                    " = keiner  (jenseits des Pols x0: dort gilt die Kurve der Daten nicht)");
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
  Line(out, RangeOfDataText(r));
}

void WriteResiduals(const FileReport& r, ReportOutput& out) {
  const ReportPairs& pairs = r.source;
  const std::int64_t count = pairs.Count();
  const bool floats = r.precision == Precision::kFloat;
  const std::size_t width =
      std::max<std::size_t>(5, std::to_string(count == 0 ? 0 : pairs.Line(count - 1)).size());
  Line(out, "Residuen (--residuals):");
  Line(out, "  " + RightAligned("Zeile", width) + "  " + RightAligned("x", 14) + "  " +
                RightAligned("n", 14) + "  " + RightAligned("n_fit", 16) + "  " +
                RightAligned("n - n_fit", 10));
  for (std::int64_t i = 0; i < count; ++i) {
    const double x = pairs.X(i);
    const double n = pairs.N(i);
    const double fitted = HartmannIndex(r.parameters, x);
    LineBuffer row;
    PutText(row, "  ");
    PutAlignedInteger(row, pairs.Line(i), width);
    PutText(row, "  ");
    PutAlignedReal(row, x, floats, 14);
    PutText(row, "  ");
    PutAlignedReal(row, n, floats, 14);
    PutText(row, "  ");
    PutAlignedSignificant(row, fitted, 10, 16);
    PutText(row, "  ");
    PutAlignedSignificant(row, n - fitted, 3, 10);
    PutText(row, "\n");
    Emit(out, Text(row));
  }
}

}  // namespace

// An x or n as read: a float's shortest text, or a double's.
std::string ReadValueText(const FileReport& r, double value) {
  if (r.precision == Precision::kFloat) {
    const auto single = static_cast<float>(value);
    if (std::isnan(single)) return "NaN";
    if (std::isinf(single)) return single > 0 ? "+Infinity" : "-Infinity";
    return ShortestFloat(single);
  }
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Infinity" : "-Infinity";
  return ShortestDouble(value);
}

std::string UnitOfXText(const FileReport& r) {
  const std::string unit(UnitText(r.unit.unit));
  if (r.unit.unit == XUnit::kUnknown) {
    return "Einheit von x: unbekannt (nicht jedes x liegt zwischen 180 und 3000 oder zwischen "
           "0.18 und 3); Fraunhofer-Linien und Abbe-Zahlen gibt es mit --unit nm oder --unit um";
  }
  if (r.unit.from_heading) {
    return "Einheit von x: " + unit + " (aus der Kopfzeile; sonst --unit angeben)";
  }
  if (r.unit.guessed) {
    return "Einheit von x: " + unit + " (aus den Daten: jedes x liegt zwischen " +
           std::string(WavelengthRangeText(r.unit.unit)) + "; sonst --unit angeben)";
  }
  return "Einheit von x: " + unit + " (--unit)";
}

std::string RangeOfDataText(const FileReport& r) {
  return "Bereich der Daten: x von " + ReadValueText(r, r.data.x_min) + " bis " +
         ReadValueText(r, r.data.x_max) + UnitSuffix(r) + " (außerhalb davon ist extrapoliert)";
}

std::string IndexLabel(const FileReport& r, const AtResult& at) {
  if (at.position.line.empty()) return "n(" + SignificantDigits(at.x, 10) + UnitSuffix(r) + ")";
  return "n_" + at.position.line;
}

std::string LinePlaceText(const FileReport& r, const AtResult& at) {
  if (at.position.line.empty()) return "";
  // A line's wavelength as the catalogues write it in nm (and Å); in um the value divided by
  // 1000.
  const auto line = FindFraunhoferLine(at.position.line);
  const std::string x = r.unit.unit == XUnit::kNanometre  ? std::string(line->written)
                        : r.unit.unit == XUnit::kAngstrom ? LineInAngstromText(*line)
                                                          : ShortestDouble(at.x);
  return x + UnitSuffix(r) + ", " + std::string(line->source);
}

std::string ValueWithError(double value, double error, bool float_value) {
  if (std::isnan(value) || std::isinf(value)) return SignificantDigits(value, 9);
  const std::string plain =
      float_value ? ShortestFloat(static_cast<float>(value)) : SignificantDigits(value, 9);
  if (error == 0.0) return plain + " ± 0";
  if (const auto text = FormatWithError(value, error)) return *text;
  return plain + " (Fehler nicht bestimmbar)";
}

void WriteTextReport(const FileReport& r, const ReportOptions& options, ReportOutput& out) {
  Line(out, "Datei: " + ToUtf8(r.path));
  if (!r.loaded) {
    Line(out, "Die Datei kann nicht geladen werden: " + ToUtf8(r.load_reason));
    Line(out, "");
    return;
  }
  if (r.lenient) {
    Line(out, "Gelesen: " + Counted(r.pairs, "Paar", "Paare") + " aus " +
                  Counted(r.read.lines, "Zeile", "Zeilen") + ", " +
                  std::string(EncodingName(r.read.encoding)) + "; " + DescribeDialect(r.read));
    WriteLenientNotes(r, out);
  } else {
    Line(out, "Gelesen: " + Counted(r.pairs, "Paar", "Paare") + " (eine Zeile je Paar), " +
                  std::string(EncodingText(r.notes.encoding)));
    WriteNotes(r, out);
  }
  if (!r.excluded.empty()) {
    std::string lines;
    for (std::size_t k = 0; k < r.excluded.size(); ++k) {
      if (k > 0) lines += ", ";
      lines += std::to_string(r.excluded[k]);
    }
    Line(out, "Ausgelassen (--exclude): " +
                  std::string(r.excluded.size() == 1 ? "Zeile " : "Zeilen ") + lines +
                  "; angepasst ohne " + (r.excluded.size() == 1 ? "dieses Paar" : "diese Paare"));
  }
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
    for (const ::ReportWarning& warning : r.warnings) Line(out, "  " + warning.text);
  }
  if (r.has_fit && options.residuals) {
    Line(out, "");
    WriteResiduals(r, out);
  }
  Line(out, "");
}

}  // namespace hartmann
