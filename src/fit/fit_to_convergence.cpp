/*
 * Repeats the float adjustment from its start values until the parameters recur, stop being finite
 * or reach the iteration limit; a fixed count skips the test for recurrence. One FitRun carries
 * the state, its parameters being both the input and the result of each iteration.
 */
#include "fit/fit_to_convergence.h"

#include <cmath>

#include "adjustment/compute_start_values.h"
#include "adjustment/estimate_mean_errors.h"
#include "adjustment/run_adjustment_iteration.h"
#include "fit/parameter_cycle.h"

namespace hartmann {

bool AllFinite(const ModelParameters& parameters) {
  return std::isfinite(parameters.n0) && std::isfinite(parameters.c) &&
         std::isfinite(parameters.x0);
}

// The same calls, in the same order, as the interactive program's loop, so that iteration k
// gives the same floats as its k-th console lines.
FitRun FitToConvergence(const MeasurementTable& table, std::int64_t iterations,
                        std::int64_t max_iterations) {
  FitRun run;
  run.parameters = ComputeStartValues(table);
  // run.end still holds its default, kNoFit, and iterations stays 0.
  if (!AllFinite(run.parameters)) return run;
  const bool fixed = iterations > 0;
  const std::int64_t most = fixed ? iterations : max_iterations;
  ParameterHistory history;
  // The start values go in first, so an iteration that returns to them also closes a cycle.
  AddAndFindCycle(history, run.parameters);
  while (run.iterations < most) {
    run.last_iteration = RunAdjustmentIteration(table, run.parameters);
    run.mean_errors = EstimateMeanErrors(run.last_iteration, table.count);
    ++run.iterations;
    // Tested after the count, so the failing iteration is included and its results stay in run.
    if (!AllFinite(run.parameters)) {
      run.end = FitEnd::kNoFit;
      return run;
    }
    if (fixed) continue;
    run.cycle = AddAndFindCycle(history, run.parameters);
    // A longer cycle does not end the loop; run.cycle keeps its length only until the next
    // iteration overwrites it.
    if (run.cycle > 0 && run.cycle <= kLongestConvergedCycle) {
      run.end = FitEnd::kConverged;
      return run;
    }
  }
  run.end = fixed ? FitEnd::kIterationsRun : FitEnd::kNotConverged;
  return run;
}

}  // namespace hartmann
