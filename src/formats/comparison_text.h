#pragma once

#include <string>
#include <vector>

#include "fit/compare_models.h"

namespace hartmann {

// The comparison in the German text report: a table of the fitted formulas, lowest AICc
// first, their parameters with errors, the formulas that were not fitted with the reason, and
// the verdict on Hartmann's formula. One string per line, without line ends.
std::vector<std::string> ComparisonTextLines(const ModelComparison& comparison);

// The one sentence that says whether Hartmann's formula is good enough for these data:
// enough when its residuals show no system (runs test p ≥ 0.01, or no test) and its ΔAICc to
// the best is at most 10; otherwise how far the best formula is ahead.
std::string ComparisonVerdict(const ModelComparison& comparison);

// A formula's parameter or ν_d with its error, as the comparison's text writes it.
std::string ComparisonValueWithError(double value, double error);

// Why a fitted formula did not converge, as the text's "(nicht konvergiert: …)" says it; empty
// when it converged.
std::string FormulaNotConvergedText(const ComparedModel& model);

// Why a formula was not fitted, in German ("kein Minimum gefunden"); empty when it was.
std::string FormulaSkipText(const ComparedModel& model);

// "B3, C3": the parameters the data do not determine; empty when they determine all.
std::string UndeterminedNames(const ComparedModel& model);

// Hartmann's residuals run systematically: the runs test has p < 0.01.
bool ResidualsRunSystematically(const ResidualTests& tests);

}  // namespace hartmann
