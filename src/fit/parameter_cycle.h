#pragma once

#include <cstdint>
#include <deque>

#include "adjustment/model_parameters.h"

namespace hartmann {

// A fit has converged when its parameters come back, bit for bit, after one iteration (a fixed
// point) or two (a float two-cycle). Longer cycles are looked for too, up to kLongestCycle, but
// only to tell the user of a fit that did not converge that it wanders in the last bits only:
// each parameter's values over the cycle within kCycleFloatSteps floats.
inline constexpr std::int64_t kLongestConvergedCycle = 2;
inline constexpr std::int64_t kLongestCycle = 64;
inline constexpr std::int64_t kCycleFloatSteps = 256;

// The parameters after the latest iterations, oldest first: at most kLongestCycle + 1.
struct ParameterHistory {
  std::deque<ModelParameters> latest;
};

// Adds the parameters after one more iteration and tells whether they close a cycle: the
// length L when they equal, bit for bit, those after iteration k - L (1 <= L <= kLongestCycle),
// with the shortest such L; 0 when not. A fixed point (L = 1) and a two-cycle (L = 2) always
// count; a longer cycle only while each parameter stays within kCycleFloatSteps floats over it.
std::int64_t AddAndFindCycle(ParameterHistory& history, const ModelParameters& parameters);

// How many floats lie between a and b (0 for equal values; +0 and -0 are one value).
std::int64_t FloatSteps(float a, float b);

}  // namespace hartmann
