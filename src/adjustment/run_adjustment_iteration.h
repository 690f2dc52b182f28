#pragma once

#include "adjustment/iteration_result.h"
#include "adjustment/model_parameters.h"
#include "measurements/measurement_table.h"

namespace hartmann {

// One Gauss-Newton step over all pairs: forms the normal equations at the current
// parameters, solves them by elimination in the order n0, c, x0 and adds the corrections.
IterationResult RunAdjustmentIteration(const MeasurementTable& table, ModelParameters& parameters);

}  // namespace hartmann
