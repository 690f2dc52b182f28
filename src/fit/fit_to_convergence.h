#pragma once

#include <cstdint>

#include "adjustment/iteration_result.h"
#include "adjustment/model_parameters.h"
#include "measurements/measurement_table.h"

namespace hartmann {

enum class FitEnd {
  kConverged,      // the parameters closed a cycle (a fixed point, a two-cycle, ...)
  kNotConverged,   // the most iterations were run without that
  kIterationsRun,  // exactly the iterations asked for, without a test
  kNoFit,          // the start values or an iteration gave parameters that are not finite
};

// The fit as the interactive program computes it, iteration by iteration, until it ends.
struct FitRun {
  FitEnd end = FitEnd::kNoFit;
  std::int64_t iterations = 0;  // iterations run; the result is that of the last one
  // The length of the cycle the last parameters closed (1: they stay; 0: none). Converged: 1
  // or 2; not converged: a longer cycle in the last bits, or 0.
  std::int64_t cycle = 0;
  ModelParameters parameters;  // after the last iteration (the start values before any)
  IterationResult last_iteration;
  MeanErrors mean_errors;
};

// iterations > 0: exactly that many. Otherwise up to max_iterations, until converged. Parameters
// that are not finite end the fit at once (the start values, or those after an iteration).
FitRun FitToConvergence(const MeasurementTable& table, std::int64_t iterations,
                        std::int64_t max_iterations);

bool AllFinite(const ModelParameters& parameters);

}  // namespace hartmann
