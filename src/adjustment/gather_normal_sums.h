#pragma once

#include <cstdint>

#include "adjustment/iteration_result.h"
#include "adjustment/model_parameters.h"
#include "measurements/measurement_table.h"

namespace hartmann {

// The nine sums of the normal equations over pairs 1..count, in file order.
NormalSums GatherNormalSums(const MeasurementTable& table, const ModelParameters& parameters);

// The literal loop: adds the terms of pairs first..count to the sums, pair after pair.
void AddPairsToNormalSums(const MeasurementTable& table, const ModelParameters& parameters,
                          std::int64_t first, NormalSums& s);

}  // namespace hartmann
