#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fit/compare_starts.h"
#include "fit/derived.h"
#include "fit/least_squares.h"
#include "fit/model.h"
#include "fit/residual_tests.h"
#include "fit/unit_of_x.h"

namespace hartmann {

// Why a formula of the comparison was not fitted.
enum class FormulaSkipReason {
  kNone,                // it was fitted
  kFewerPairs,          // fewer than k + 2 pairs: AICc needs them
  kUnitUnknown,         // the formulas in λ need the unit of x
  kNoMinimum,           // the fit found no minimum at finite parameters (no_minimum says why)
  kResidualsNotFinite,  // the fitted formula has no value at a pair
};

// One dispersion formula of the comparison, fitted in n to all pairs, or skipped.
struct ComparedModel {
  const Model* model = nullptr;
  FormulaSkipReason skip = FormulaSkipReason::kNone;
  std::string skipped;  // why it was not fitted (English, for JSON and CSV); empty when it was
  SearchEnd no_minimum = SearchEnd::kFound;  // why it has no minimum or did not converge
  LeastSquaresFit fit;
  // The fit's last full step was within 1e-6 of every mean error, or moved the sum only
  // within its rounding; otherwise not_converged says why (English, for JSON).
  bool converged = false;
  std::string not_converged;
  double x_scale = 1.0;  // the formula's x is x_scale times the file's x
  ParameterCovariance covariance;
  Parameters errors{};  // √Cii
  // Parameters the data do not determine: the mean error larger than the value, or a
  // correlation with another parameter of ±1 to six digits (or no finite error at all).
  std::array<bool, kMostParameters> undetermined{};
  double ss = 0.0;  // Σ r², or χ² = Σ (r / sigma)² when the pairs carry uncertainties
  double m0 = 0.0;  // √(ss / (N - k))
  double aicc = 0.0;
  double bic = 0.0;
  double delta_aicc = 0.0;  // to the lowest AICc of the comparison
  double weight = 0.0;      // Akaike weight: exp(-Δ/2), normalised over the fitted models
  ResidualTests tests;      // on the residuals in order of x
  double residual_rms = 0.0;
  double residual_max = 0.0;            // the residual of largest magnitude, with its sign
  std::int64_t residual_max_index = 0;  // its pair (from 0; the first of equals)
  bool has_abbe = false;                // the unit of x is known
  PropagatedValue nd, vd, ne, ve;
};

struct ModelComparison {
  bool weighted = false;              // ranked by χ²: the pairs carry their own uncertainties
  std::vector<ComparedModel> models;  // in the order of DispersionModels()
  std::vector<std::size_t> ranking;   // the fitted models, lowest AICc first
  // The index of the lowest AICc in models, or -1 when no model was fitted.
  std::ptrdiff_t best = -1;
};

struct CompareOptions {
  // Iterations of each start; the larger samples and all pairs take few more (ClimbOptions).
  // A bound below a stage's own few shortens that stage to it.
  std::int64_t max_iterations = 1000;
  // The searches of Schott's formula and the formulas of poles run on this many pairs,
  // evenly spaced in order of x; the best are then fitted on samples ten times larger each,
  // and on all pairs.
  std::size_t subsample = 500;
};

// Fits every dispersion formula to the pairs (x in the file's unit; data.x_scale is not used).
// Hartmann's formula works in the file's unit; the others in µm, so they need the unit and are
// skipped without it. hartmann, when given, is the report's own fit of Hartmann's formula to
// the same pairs, taken as it is.
ModelComparison CompareModels(const FitData& data, XUnit unit, const LeastSquaresFit* hartmann,
                              const CompareOptions& options);

// AICc = N ln(ss / N) + 2k + 2k(k + 1) / (N - k - 1) and BIC = N ln(ss / N) + k ln N; with
// uncertainties χ² takes the place of N ln(ss / N).
double InformationCriterionAicc(double ss, std::int64_t count, std::size_t k, bool weighted);
double InformationCriterionBic(double ss, std::int64_t count, std::size_t k, bool weighted);

// The runs test and Durbin–Watson on the residuals of any fit (x in the file's unit, scaled by
// data.x_scale for the model), in order of x: the ordinary report's check whether Hartmann's
// residuals run systematically (runs-test p < 0.01), with or without --compare.
ResidualTests TestFitResiduals(const Model& model, const Parameters& p, const FitData& data);

// The permutation that puts the pairs in order of x (stable: equal x keep the file's order).
std::vector<std::size_t> OrderOfX(const ColumnValues& x);

}  // namespace hartmann
