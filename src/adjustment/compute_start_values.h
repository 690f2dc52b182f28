#pragma once

#include "adjustment/model_parameters.h"
#include "measurements/measurement_table.h"

namespace hartmann {

// Lays the model exactly through the first, the middle and the last pair.
ModelParameters ComputeStartValues(const MeasurementTable& table);

}  // namespace hartmann
