/*
 * Builds the warnings of one report, each with a stable code, a German sentence and the lines it
 * concerns. ListWarnings drives it: it takes over the reader's list, then appends what concerns
 * the fit, the data, the --at positions, the exclusions and the picture. The order of the appends
 * is the order of the result. The helpers only read the report and push onto the list.
 * WarningCodes reduces a finished list to its codes.
 */
#include "formats/report_warnings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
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

// Carries no unit; AddAtWarnings appends it with Unit.
std::string RangeText(double low, double high) {
  return "x von " + SignificantDigits(low, 7) + " bis " + SignificantDigits(high, 7);
}

::ReportWarning FindingWarning(const FileReport& r, WarningKind kind) {
  // The codes are fixed strings meant for programs; only the sentences take numbers from the
  // report.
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
    // The second half appears only when the data point to another unit. With --unit um and data
    // that look like nanometres, the sentence ends by suggesting the unit to pass instead.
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
  // Reached only by a kind that has no case above.
  return Warning("", "");
}

// The blank in front belongs to the suffix, so the result can be appended to a number without a
// test; an unknown unit gives an empty string.
std::string Unit(const FileReport& r) {
  std::string suffix;
  if (r.unit.unit != XUnit::kUnknown) suffix.append(" ").append(UnitText(r.unit.unit));
  return suffix;
}

// A named spectral line is called by its name, a numeric position by the text the user wrote, so
// it can be found again on the command line.
std::string PositionText(const AtResult& at) {
  if (!at.position.line.empty()) return "die Linie " + at.position.line;
  return "--at " + at.position.written;
}

// Outliers get one warning each, so each can name its own line and its own --exclude. Duplicates
// share a single warning that carries their lines together.
void AddDataWarnings(const FileReport& r, std::vector<::ReportWarning>& list) {
  const DataChecks& c = r.checks;
  // The residual keeps its sign, which shows the side of the curve. The multiple of the scatter is
  // given as an amount: a t of -5.2 is told as 5.2 times.
  for (const OutlierPair& outlier : c.outliers) {
    list.push_back(
        Warning("outlier",
                "Zeile " + std::to_string(outlier.line) + " weicht um " +
                    SignificantDigits(outlier.residual, 3) + " von der Kurve ab, das " +
                    SignificantDigits(std::fabs(outlier.t), 3) +
                    "-fache ihrer Streuung (studentisiertes Residuum; Grenze " +
                    SignificantDigits(c.outlier_bound, 3) +
                    "): ein Tippfehler oder Ausreißer? Prüfen, und sonst mit --exclude " +
                    std::to_string(outlier.line) + " ohne sie anpassen",
                {static_cast<std::size_t>(outlier.line)}));
  }
  if (c.rising) {
    list.push_back(Warning(
        "rising_index",
        "n steigt mit x (die Kurve steigt über die Daten um " + SignificantDigits(c.rise, 3) +
            "): Glas hat normale Dispersion, n fällt mit der Wellenlänge — anomale Dispersion, "
            "oder sind die Spalten vertauscht (--columns 2,1) oder falsch sortiert?"));
  }
  // duplicate_count covers all repeated lines, while the duplicates list may hold fewer. With 12
  // counted and 5 listed, the sentence says 12, names five and ends in an ellipsis, and the
  // warning carries those five lines.
  if (c.duplicate_count > 0) {
    std::vector<std::size_t> lines;
    std::string pairs;
    for (const DuplicatePair& d : c.duplicates) {
      lines.push_back(static_cast<std::size_t>(d.line));
      if (!pairs.empty()) pairs += ", ";
      pairs += "Zeile " + std::to_string(d.line) + " wie Zeile " + std::to_string(d.earlier_line);
    }
    list.push_back(Warning(
        "duplicate_pairs",
        Counted(c.duplicate_count, "Zeile wiederholt", "Zeilen wiederholen") +
            " x und n einer früheren Zeile (" + pairs +
            (c.duplicate_count > static_cast<std::int64_t>(c.duplicates.size()) ? ", …" : "") +
            "); sie zählen in der Anpassung mit, doppelt gezählte Paare machen die Fehler zu "
            "klein — die Tabelle zweimal eingefügt?",
        lines));
  }
}

// The three tests are independent, so one position can give several warnings. A position without
// an x has nothing to compare with the data and is skipped.
void AddAtWarnings(const FileReport& r, std::vector<::ReportWarning>& list) {
  const std::string range = RangeText(r.data.x_min, r.data.x_max) + Unit(r);
  for (const AtResult& at : r.at) {
    if (!at.has_x) continue;
    const std::string where = PositionText(at);
    if (at.beyond_pole) {
      list.push_back(Warning("at_beyond_pole",
                             where + " liegt jenseits des Pols x0 = " +
                                 SignificantDigits(r.parameters.x0, 7) + " (die Daten: " + range +
                                 "): dort beschreibt die Kurve die Daten nicht, n wird nicht "
                                 "angegeben"));
    }
    // A factor of 0 means that no change of unit was found; any other is what the position must be
    // multiplied by to fall inside the data.
    if (at.unit_factor != 0.0) {
      const bool up = at.unit_factor > 1.0;
      // Rounds the factor to a whole power of ten for display. A factor below 1 is inverted first:
      // 0.001 becomes 1000, which is 3 steps, and is shown as 1/ in front of 1000.
      const double steps = std::log10(up ? at.unit_factor : 1.0 / at.unit_factor);
      const std::string factor =
          std::string(up ? "" : "1/") + SignificantDigits(std::pow(10.0, std::round(steps)), 6);
      // The unit the position was probably meant in, from the data's unit and the factor.
      XUnit data = r.unit.unit;
      // Without a known unit the direction decides. A position of 0.55 with data around 550 has a
      // factor above 1, so the data are taken as nanometres and the position as micrometres; below
      // 1 it is the other way round.
      if (data == XUnit::kUnknown) data = up ? XUnit::kNanometre : XUnit::kMicrometre;
      // The later assignments override the earlier ones, so their order matters.
      XUnit meant = up ? XUnit::kMicrometre : XUnit::kNanometre;
      // One micrometre is 1000 nm and one ångström 0.1 nm, so the direction alone tells them
      // apart.
      if (data == XUnit::kNanometre) meant = up ? XUnit::kMicrometre : XUnit::kAngstrom;
      if (data == XUnit::kMicrometre) meant = XUnit::kNanometre;
      // Must follow the general micrometre case, which it refines: from nanometres the factor is
      // 0.001, from ångströms 0.0001, and the bound lies between.
      if (data == XUnit::kMicrometre && at.unit_factor < 0.0005) meant = XUnit::kAngstrom;
      // From nanometres to ångströms the factor is 10, from micrometres 10000; 100 separates them.
      if (data == XUnit::kAngstrom)
        meant = at.unit_factor < 100.0 ? XUnit::kNanometre : XUnit::kMicrometre;
      // The suggested --at is converted to the unit of the data: 0.5876 with a factor of 1000
      // becomes 587.6.
      list.push_back(Warning("at_unit", where + " liegt außerhalb der Daten (" + range + "), mal " +
                                            factor + " gerechnet aber darin: ist die Stelle in " +
                                            std::string(UnitText(meant)) +
                                            " gemeint, die Daten in " +
                                            std::string(UnitText(data)) + "? Dann --at " +
                                            SignificantDigits(at.x * at.unit_factor, 10)));
    }
    if (at.far_outside) {
      std::string text = where + " liegt weiter außerhalb der Daten (" + range +
                         ") als ihre Breite: dorthin extrapoliert sagt die Kurve wenig";
      // Because --at splits at commas, a decimal comma turns one number into two positions. The
      // joined number is kept with a point; the copy shows it as typed, such as 587,56, while the
      // advice keeps 587.56.
      if (!at.with_comma_before.empty()) {
        std::string comma = at.with_comma_before;
        for (char& ch : comma) {
          if (ch == '.') ch = ',';
        }
        text += "; war „" + comma +
                "“ eine Zahl mit Dezimalkomma? --at trennt Stellen durch Kommas, die "
                "Dezimalstelle schreibt der Punkt: --at " +
                at.with_comma_before;
      }
      list.push_back(Warning("at_outside_data", text));
    }
  }
}

// One warning for each range that matched no pair. A range whose ends are equal takes the singular
// in both halves of the sentence.
void AddExclusionWarnings(const FileReport& r, std::vector<::ReportWarning>& list) {
  for (const LineRange& range : r.exclude_unmatched) {
    const std::string lines = range.first == range.last ? "Zeile " + std::to_string(range.first)
                                                        : "Zeilen " + std::to_string(range.first) +
                                                              " bis " + std::to_string(range.last);
    list.push_back(Warning("exclude_not_data",
                           "--exclude: " + lines + " der Datei " +
                               (range.first == range.last ? "ist kein Paar" : "sind keine Paare") +
                               " (die Hinweise zum Lesen nennen Kopf-, Kommentar- und "
                               "Leerzeilen); nichts ausgelassen"));
  }
}

}  // namespace

// Needs a report whose fit, checks and picture are already done, as it only words their results.
std::vector<::ReportWarning> ListWarnings(const FileReport& r) {
  std::vector<::ReportWarning> list;
  if (!r.loaded) {
    list.push_back(Warning("file_unreadable",
                           "Die Datei kann nicht geladen werden: " + ToUtf8(r.load_reason)));
    return list;
  }
  // This assigns and does not append, so it has to come before every other addition that should
  // survive.
  if (r.lenient) list = r.read.warnings;
  if (r.run.end == FitEnd::kNoFit) {
    std::vector<std::size_t> lines;
    // Causes tied to no line leave the number at 0 or below, and the warning then carries no
    // lines.
    if (r.no_fit.line > 0) lines.push_back(static_cast<std::size_t>(r.no_fit.line));
    list.push_back(Warning("no_fit", "keine Anpassung möglich: " + NoFitText(r), lines));
  }
  if (TooManyLinesLeftOut(r)) {
    std::vector<std::size_t> lines;
    // The notes are indexed by the kind of line. The count in the sentence comes from another
    // field, skipped_lines.
    const LabLineNotes& skipped = r.read.notes[static_cast<std::size_t>(LabLineKind::kSkipped)];
    for (const LabNotedLine& noted : skipped.first) {
      lines.push_back(static_cast<std::size_t>(noted.line));
    }
    list.push_back(Warning("lines_left_out", LeftOutText(r), lines));
  }
  for (const WarningKind kind : r.findings) list.push_back(FindingWarning(r, kind));
  AddDataWarnings(r, list);
  AddAtWarnings(r, list);
  AddExclusionWarnings(r, list);
  // An empty path means there is no picture to report on.
  if (!r.plot_path.empty() && !r.plot_written) {
    list.push_back(Warning("plot_not_written",
                           "das Bild „" + ToUtf8(r.plot_path) +
                               "“ kann nicht geschrieben werden: " + ToUtf8(r.plot_reason)));
  }
  return list;
}

// Codes are not merged: two outliers give "outlier outlier". An empty list gives an empty string.
std::string WarningCodes(const std::vector<::ReportWarning>& warnings) {
  std::string codes;
  for (const ::ReportWarning& warning : warnings) {
    if (!codes.empty()) codes += ' ';
    codes += warning.code;
  }
  return codes;
}

}  // namespace hartmann
