#pragma once

#include <cstdint>

#include "fit/fit_to_convergence.h"
#include "fit/hartmann_in_double.h"
#include "fit/report_pairs.h"
#include "measurements/measurement_table.h"

namespace hartmann {

enum class NoFitCause {
  kTooFewPairs,         // fewer than three pairs
  kValueNotFinite,      // a pair holds NaN or an infinity
  kAllXEqual,           // every pair has the same x
  kStartValues,         // the first, middle and last pair lay no curve
  kIterationNotFinite,  // an iteration gave parameters that are not finite
  kRunaway,             // double fit: x0 runs off towards ±infinity (no minimum)
  kPoleAtData,          // double fit: ss only falls as x0 closes in on the data's edge
  kSingular,            // double fit: a parameter is not determined by the data
  kBadUncertainty,      // an uncertainty is zero, negative or not a number (line)
};

struct NoFitReason {
  NoFitCause cause = NoFitCause::kStartValues;
  std::int64_t line = 0;       // kValueNotFinite: the first such line
  std::int64_t iteration = 0;  // kIterationNotFinite: which iteration
  double direction = 0.0;      // kRunaway: the sign of the x0 that ran off; kPoleAtData: of
                               // x0 beside the data (-1 below, +1 above)
};

// Why a fit that ended without finite parameters had none; one pass over the pairs.
NoFitReason FindNoFitReason(const MeasurementTable& table, const FitRun& run);

// The same for the double fit over the report's pairs.
NoFitReason FindDoubleNoFitReason(const ReportPairs& pairs, const HartmannDoubleFit& fit);

}  // namespace hartmann
