#pragma once

#include <cstdint>

#include "adjustment/iteration_result.h"

namespace hartmann {

// The mean error of unit weight from what remains of the residuals, divided by the square
// root of each parameter's weight from the elimination's pivots.
MeanErrors EstimateMeanErrors(const IterationResult& result, std::int64_t count);

}  // namespace hartmann
