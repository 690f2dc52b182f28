/*
 * Turns a finished comparison into German text: lines for the text report, and single phrases that
 * other reports can use. ComparisonTextLines goes through ranking for the table and the
 * parameters, through models for the skipped formulas, and ends with ComparisonVerdict. The small
 * functions above them fix how numbers, errors and reasons are worded, so that the same value
 * reads the same wherever it appears. Nothing is fitted here.
 */
#include "formats/comparison_text.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "fit/models.h"
#include "formats/number_text.h"
#include "formats/physicist_rounding.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

// Hartmann's formula is enough within this ΔAICc of the best (beyond 10 a formula has
// essentially no support against the best) and with runs-test p from this level on.
constexpr double kEnoughDelta = 10.0;
constexpr double kSystematicP = 0.01;

// Pads by characters, not bytes, because labels such as "ΔAICc" take 6 bytes for 5 characters and
// would shift the columns. Text wider than the column is left whole.
std::string Padded(std::string text, std::size_t width) {
  const std::size_t columns = CountUtf8Characters(text);
  if (columns < width) text.append(width - columns, ' ');
  return text;
}

std::string Right(const std::string& text, std::size_t width) {
  const std::size_t columns = CountUtf8Characters(text);
  return columns < width ? std::string(width - columns, ' ') + text : text;
}

// Falls back in steps when FormatWithError gives no text: an error of exactly 0 beside a finite
// value is written as "± 0", and what is left is reported as an error that cannot be determined.
// Both fallbacks show nine significant digits.
std::string ValueWithError(double value, double error) {
  if (const auto text = FormatWithError(value, error)) return *text;
  if (error == 0.0 && std::isfinite(value)) return SignificantDigits(value, 9) + " ± 0";
  return SignificantDigits(value, 9) + " (Fehler nicht bestimmbar)";
}

// The reason lies in skip; for kNoMinimum the second field no_minimum refines it. With k = 3,
// kFewerPairs reads "weniger als 5 Paare".
std::string SkipText(const ComparedModel& m) {
  switch (m.skip) {
    case FormulaSkipReason::kFewerPairs:
      return "weniger als " + std::to_string(m.model->k + 2) + " Paare (AICc braucht k + 2)";
    case FormulaSkipReason::kUnitUnknown:
      return "Einheit von x unbekannt (--unit nm oder --unit um)";
    case FormulaSkipReason::kNoMinimum:
      switch (m.no_minimum) {
        case SearchEnd::kNotDetermined:
          return "kein Minimum: die Daten bestimmen die Parameter nicht";
        case SearchEnd::kRunsOff:
          return "kein Minimum: die Parameter laufen gegen eine Grenze (ein Pol gegen "
                 "unendlich)";
        case SearchEnd::kPolesAmongData:
          return "kein Minimum mit den Polen außerhalb der gemessenen Wellenlängen";
        // These ends have no wording of their own. The break leaves the inner switch alone, so
        // they reach the general sentence below it.
        case SearchEnd::kPolesMerge:
        case SearchEnd::kNotFinite:
        case SearchEnd::kFound:
          break;
      }
      return "kein Minimum: die Formel hat an einem Paar keinen Wert";
    case FormulaSkipReason::kResidualsNotFinite:
      return "Residuen nicht endlich";
    case FormulaSkipReason::kNone:
      break;
  }
  return "";
}

// Does not look at converged: for a converged formula it would still return a sentence, so callers
// test that flag first.
std::string NotConvergedText(const ComparedModel& m) {
  switch (m.no_minimum) {
    case SearchEnd::kRunsOff:
      return "die Parameter laufen gegen eine Grenze, ein Pol gegen unendlich; die kleinste "
             "gefundene Summe";
    case SearchEnd::kPolesAmongData:
      return "ein Pol liegt am Rand der gemessenen Wellenlängen; näher an den Messwerten fiele "
             "die Summe weiter";
    case SearchEnd::kPolesMerge:
      return "zwei Pole laufen zusammen, ihre B wachsen ohne Grenze (gegen einen Term in "
             "λ² / (λ² - C)²); die kleinste gefundene Summe";
    case SearchEnd::kNotDetermined:
      return "die Daten bestimmen die Parameter nicht (Jacobi-Matrix singulär); die kleinste "
             "gefundene Summe, ohne mittlere Fehler";
    case SearchEnd::kNotFinite:
    case SearchEnd::kFound:
      break;
  }
  return "Iterationsgrenze erreicht";
}

// "  nicht bestimmt: B3, C3" after a formula's row of the table, nothing when the data
// determine every parameter.
std::string Undetermined(const ComparedModel& m) {
  const std::string names = UndeterminedNames(m);
  return names.empty() ? names : "  nicht bestimmt: " + names;
}

std::string RunsP(const ResidualTests& t) {
  if (!t.runs_test) return "–";
  return SignificantDigits(t.runs_p, 2);
}

// p for the sentence: two significant digits, below 0.0001 as a bound.
std::string RunsPSentence(double p) {
  if (p < 0.0001) return "p < 0.0001";
  return "p = " + SignificantDigits(p, 2);
}

// One decimal below 100, none from there on: 12.34 becomes 12.3 and 123.4 becomes 123.
std::string Delta(double delta) {
  if (!std::isfinite(delta)) return "∞";
  return FixedDecimals(delta, delta >= 100.0 ? 0 : 1);
}

// How many times larger: two significant digits, whole from 10 on.
std::string Times(double ratio) {
  // The ratio is infinite or NaN when the best formula's residuals have an rms of 0; both are
  // written as a word.
  if (!std::isfinite(ratio)) return "unendlich";
  return ratio >= 10.0 ? FixedDecimals(ratio, 0) : SignificantDigits(ratio, 2);
}

}  // namespace

std::string ComparisonValueWithError(double value, double error) {
  return ValueWithError(value, error);
}

std::string FormulaNotConvergedText(const ComparedModel& model) {
  return model.converged ? "" : NotConvergedText(model);
}

std::string FormulaSkipText(const ComparedModel& model) {
  return SkipText(model);
}

bool ResidualsRunSystematically(const ResidualTests& tests) {
  return tests.runs_test && tests.runs_p < kSystematicP;
}

// Expects Hartmann's formula as the first model, so models must not be empty. The cases are tested
// in order, and the later ones rely on the earlier: Hartmann skipped, the sole fit, the best fit,
// close enough to the best, and last not good enough.
std::string ComparisonVerdict(const ModelComparison& comparison) {
  const ComparedModel& hartmann = comparison.models.front();
  if (!hartmann.skipped.empty()) {
    return "Die Hartmann-Formel ließ sich nicht anpassen (" + SkipText(hartmann) + ").";
  }
  // best is used without a check for a negative index. That holds as long as a fitted formula,
  // here Hartmann's at least, implies a best one.
  const ComparedModel& best = comparison.models[static_cast<std::size_t>(comparison.best)];
  const bool systematic = ResidualsRunSystematically(hartmann.tests);
  const std::string runs = hartmann.tests.runs_test
                               ? "Runs-Test " + RunsPSentence(hartmann.tests.runs_p)
                               : "kein Runs-Test";
  // Hartmann's formula was not skipped, so a ranking of one can only be its own.
  if (comparison.ranking.size() == 1) {
    return std::string("Die Hartmann-Formel ließ sich als einzige anpassen; ihre Residuen ") +
           (systematic ? "laufen in Wellen (" : "zeigen kein System (") + runs + ").";
  }
  // Both references point into comparison.models, so equal addresses mean the same model.
  if (&best == &hartmann) {
    if (systematic) {
      return "Die Hartmann-Formel passt von den " + std::string(FormulaCountInGerman()) +
             " am besten, aber ihre Residuen laufen in Wellen (" + runs +
             "): keine der Formeln beschreibt diese Daten ganz.";
    }
    return "Die Hartmann-Formel beschreibt diese Daten (die beste nach AICc; Residuen ohne "
           "System, " +
           runs + ").";
  }
  // Both conditions must hold: a ΔAICc of 10 still passes, but waves in the residuals rule the
  // formula out at any distance.
  if (!systematic && hartmann.delta_aicc <= kEnoughDelta) {
    return "Die Hartmann-Formel beschreibt diese Daten (ΔAICc " + Delta(hartmann.delta_aicc) +
           " zur besten; Residuen ohne System, " + runs + ").";
  }
  // The lead is given as the ratio of the two residual rms: 12.4 reads "12-mal". german_note
  // stands directly before "ΔAICc", so it has to bring its own separator.
  const std::string ahead = "sind " + Times(hartmann.residual_rms / best.residual_rms) +
                            "-mal größer als die " + std::string(best.model->german) + " (" +
                            std::string(best.model->german_note) + "ΔAICc " +
                            Delta(hartmann.delta_aicc) + ")";
  if (systematic) {
    return "Die Hartmann-Formel reicht hier nicht: ihre Residuen laufen in Wellen (" + runs +
           ") und " + ahead + ".";
  }
  return "Die Hartmann-Formel reicht hier nicht: ihre Residuen " + ahead + ".";
}

std::vector<std::string> ComparisonTextLines(const ModelComparison& comparison) {
  std::vector<std::string> lines;
  lines.push_back(std::string("Vergleich der Dispersionsformeln (Anpassung in n") +
                  (comparison.weighted ? ", gewichtet mit 1/s², AICc und BIC aus χ²" : "") +
                  "; λ in µm, Hartmann in der Einheit von x):");
  if (comparison.ranking.empty()) {
    lines.push_back("  keine Formel angepasst");
  } else {
    // The widths here and in the rows below must stay equal, column by column. The last column,
    // ν_d, has no width because its text varies and nothing is aligned after it.
    lines.push_back("  " + Padded("Formel", 12) + Right("k", 2) + Right("m0", 11) +
                    Right("AICc", 12) + Right("ΔAICc", 10) + Right("Gewicht", 10) +
                    Right("Runs-Test p", 13) + Right("Durbin-Watson", 15) + "  ν_d");
    // ranking holds indices into models, so the rows follow its order while models keeps its own.
    for (const std::size_t index : comparison.ranking) {
      const ComparedModel& m = comparison.models[index];
      lines.push_back(
          "  " + Padded(std::string(m.model->name), 12) + Right(std::to_string(m.model->k), 2) +
          Right(SignificantDigits(m.m0, 3), 11) + Right(FixedDecimals(m.aicc, 1), 12) +
          Right(FixedDecimals(m.delta_aicc, 1), 10) + Right(SignificantDigits(m.weight, 3), 10) +
          Right(RunsP(m.tests), 13) + Right(FixedDecimals(m.tests.durbin_watson, 3), 15) + "  " +
          (m.has_abbe ? ValueWithError(m.vd.value, m.vd.error) : "–") + Undetermined(m));
    }
    lines.push_back("Parameter der Formeln mit mittlerem Fehler:");
    for (const std::size_t index : comparison.ranking) {
      const ComparedModel& m = comparison.models[index];
      lines.push_back("  " + std::string(m.model->name) + ": " + std::string(m.model->formula) +
                      (m.converged ? "" : " (nicht konvergiert: " + NotConvergedText(m) + ")"));
      for (std::size_t j = 0; j < m.model->k; ++j) {
        lines.push_back("    " + Padded(std::string(m.model->parameter_names[j]), 3) + "= " +
                        ValueWithError(m.fit.p[j], m.errors[j]) +
                        (m.undetermined[j] ? "  nicht bestimmt" : ""));
      }
    }
  }
  // Skipped formulas are found through models, by their non-empty skipped text.
  for (const ComparedModel& m : comparison.models) {
    if (m.skipped.empty()) continue;
    lines.push_back("  nicht angepasst: " + std::string(m.model->name) + " – " + SkipText(m));
  }
  lines.push_back(ComparisonVerdict(comparison));
  return lines;
}

std::string UndeterminedNames(const ComparedModel& m) {
  std::string names;
  for (std::size_t j = 0; j < m.model->k; ++j) {
    if (!m.undetermined[j]) continue;
    names += names.empty() ? "" : ", ";
    names += m.model->parameter_names[j];
  }
  return names;
}

}  // namespace hartmann
