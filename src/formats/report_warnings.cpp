#include "formats/report_warnings.h"

#include <cstddef>
#include <utility>

#include "formats/number_text.h"
#include "formats/reason_texts.h"
#include "lab_files/read_description_wording.h"
#include "text/counted.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

::ReportWarning Warning(std::string code, std::string text, std::vector<std::size_t> lines = {}) {
  return ::ReportWarning{std::move(code), std::move(text), std::move(lines)};
}

std::string RangeText(double low, double high) {
  return "x von " + SignificantDigits(low, 7) + " bis " + SignificantDigits(high, 7);
}

::ReportWarning FindingWarning(const FileReport& r, WarningKind kind) {
  switch (kind) {
    case WarningKind::kNotConverged:
      return Warning("not_converged", "nicht konvergiert: die Parameter haben sich nach " +
                                          Counted(r.run.iterations, "Iteration", "Iterationen") +
                                          " noch nicht gesetzt; mehr mit --max-iterations");
    case WarningKind::kFewerThanFourPairs:
      return Warning("fewer_than_four_pairs",
                     "weniger als vier Paare: keine Freiheitsgrade, also keine Fehlerabschätzung");
    case WarningKind::kErrorsNotFinite:
      return Warning("errors_not_finite",
                     "die mittleren Fehler sind nicht bestimmbar (unendlich oder NaN)");
    case WarningKind::kUnitContradicted:
      return Warning(
          "unit_contradicted",
          std::string("--unit ") + std::string(UnitKey(r.unit.unit)) +
              " passt nicht zu den Daten: kein x liegt zwischen " +
              std::string(WavelengthRangeText(r.unit.unit)) +
              (r.unit.likely == XUnit::kUnknown
                   ? ""
                   : std::string("; die Daten sehen nach ") + std::string(UnitText(r.unit.likely)) +
                         " aus (--unit " + std::string(UnitKey(r.unit.likely)) + ")"));
    case WarningKind::kResidualsRunSystematically:
      return Warning(
          "residuals_systematic",
          "Residuen laufen systematisch \u2013 `--compare` zeigt, welche Formel besser passt.");
    case WarningKind::kPoleInsideData:
      return Warning("pole_inside_data", "der Pol x0 = " + SignificantDigits(r.parameters.x0, 7) +
                                             " liegt im Bereich der Daten (" +
                                             RangeText(r.data.x_min, r.data.x_max) +
                                             "): zwischen den Punkten ist die Kurve unbrauchbar");
  }
  return Warning("", "");
}

}  // namespace

std::vector<::ReportWarning> ListWarnings(const FileReport& r) {
  std::vector<::ReportWarning> list;
  if (!r.loaded) {
    list.push_back(Warning("file_unreadable",
                           "Die Datei kann nicht geladen werden: " + ToUtf8(r.load_reason)));
    return list;
  }
  if (r.lenient) list = r.read.warnings;
  if (r.run.end == FitEnd::kNoFit) {
    std::vector<std::size_t> lines;
    if (r.no_fit.line > 0) lines.push_back(static_cast<std::size_t>(r.no_fit.line));
    list.push_back(Warning("no_fit", "keine Anpassung möglich: " + NoFitText(r), lines));
  }
  if (TooManyLinesLeftOut(r)) {
    std::vector<std::size_t> lines;
    const LabLineNotes& skipped = r.read.notes[static_cast<std::size_t>(LabLineKind::kSkipped)];
    for (const LabNotedLine& noted : skipped.first) {
      lines.push_back(static_cast<std::size_t>(noted.line));
    }
    list.push_back(Warning("lines_left_out", LeftOutText(r), lines));
  }
  for (const WarningKind kind : r.findings) list.push_back(FindingWarning(r, kind));
  if (!r.plot_path.empty() && !r.plot_written) {
    list.push_back(Warning("plot_not_written",
                           "das Bild „" + ToUtf8(r.plot_path) +
                               "“ kann nicht geschrieben werden: " + ToUtf8(r.plot_reason)));
  }
  return list;
}

std::string WarningCodes(const std::vector<::ReportWarning>& warnings) {
  std::string codes;
  for (const ::ReportWarning& warning : warnings) {
    if (!codes.empty()) codes += ' ';
    codes += warning.code;
  }
  return codes;
}

}  // namespace hartmann
