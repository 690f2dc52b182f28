#include "fit/no_fit_reason.h"

#include <cmath>
#include <cstddef>

namespace hartmann {

NoFitReason FindNoFitReason(const MeasurementTable& table, const FitRun& run) {
  NoFitReason reason;
  if (table.count < 3) {
    reason.cause = NoFitCause::kTooFewPairs;
    return reason;
  }
  bool all_x_equal = true;
  for (std::int64_t i = 1; i <= table.count; ++i) {
    const float x = table.x[static_cast<std::size_t>(i)];
    const float n = table.n[static_cast<std::size_t>(i)];
    if (!std::isfinite(x) || !std::isfinite(n)) {
      reason.cause = NoFitCause::kValueNotFinite;
      reason.line = i;
      return reason;
    }
    if (x != table.x[1]) all_x_equal = false;
  }
  if (all_x_equal) {
    reason.cause = NoFitCause::kAllXEqual;
  } else if (run.iterations > 0) {
    reason.cause = NoFitCause::kIterationNotFinite;
    reason.iteration = run.iterations;
  } else {
    reason.cause = NoFitCause::kStartValues;
  }
  return reason;
}

NoFitReason FindDoubleNoFitReason(const ReportPairs& pairs, const HartmannDoubleFit& fit) {
  NoFitReason reason;
  const std::int64_t count = pairs.Count();
  if (count < 3) {
    reason.cause = NoFitCause::kTooFewPairs;
    return reason;
  }
  bool all_x_equal = true;
  for (std::int64_t i = 0; i < count; ++i) {
    if (!std::isfinite(pairs.X(i)) || !std::isfinite(pairs.N(i))) {
      reason.cause = NoFitCause::kValueNotFinite;
      reason.line = pairs.Line(i);
      return reason;
    }
    if (pairs.X(i) != pairs.X(0)) all_x_equal = false;
  }
  if (all_x_equal) {
    reason.cause = NoFitCause::kAllXEqual;
  } else if (!fit.started) {
    reason.cause = NoFitCause::kStartValues;
  } else if (fit.cause == NoMinimumCause::kRunaway) {
    reason.cause = NoFitCause::kRunaway;
    reason.direction = fit.x0_direction;
  } else if (fit.cause == NoMinimumCause::kPoleAtData) {
    reason.cause = NoFitCause::kPoleAtData;
    reason.direction = fit.x0_direction;
  } else if (fit.cause == NoMinimumCause::kSingular) {
    reason.cause = NoFitCause::kSingular;
  } else {
    reason.cause = NoFitCause::kIterationNotFinite;
    reason.iteration = fit.fit.iterations;
  }
  return reason;
}

}  // namespace hartmann
