#pragma once

#include <cstdint>

#include "fit/fit_to_convergence.h"
#include "measurements/measurement_table.h"

namespace hartmann {

enum class NoFitCause {
  kTooFewPairs,         // fewer than three pairs
  kValueNotFinite,      // a pair holds NaN or an infinity
  kAllXEqual,           // every pair has the same x
  kStartValues,         // the first, middle and last pair lay no curve
  kIterationNotFinite,  // an iteration gave parameters that are not finite
};

struct NoFitReason {
  NoFitCause cause = NoFitCause::kStartValues;
  std::int64_t line = 0;       // kValueNotFinite: the first such line
  std::int64_t iteration = 0;  // kIterationNotFinite: which iteration
};

// Why a fit that ended without finite parameters had none; one pass over the pairs.
NoFitReason FindNoFitReason(const MeasurementTable& table, const FitRun& run);

}  // namespace hartmann
