#pragma once

#include "adjustment/iteration_result.h"
#include "adjustment/model_parameters.h"
#include "measurements/measurement_table.h"

namespace hartmann {

// The nine sums of the normal equations over pairs 1..count, in file order.
NormalSums GatherNormalSums(const MeasurementTable& table, const ModelParameters& parameters);

}  // namespace hartmann
