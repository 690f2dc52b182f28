#pragma once

#include <cstdint>
#include <deque>

#include "adjustment/model_parameters.h"

namespace hartmann {

// The longest cycle that counts as convergence, and how far apart (in floats) the values of
// one parameter may lie over a cycle longer than two iterations.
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
