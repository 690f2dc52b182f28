#pragma once

#include <cstddef>

#include "accelerated/avx2.h"
#include "accelerated/normal_sums.h"

namespace hartmann::accelerated {

#if HARTMANN_FIT_X86_64
// Adds the terms of the pairs of all whole groups of four from x[0] and n[0] on to the sums, in
// pair order, and gives how many pairs that was. Only where RunsAvx2().
HARTMANN_FIT_AVX2 std::size_t AddNormalSumsAvx2(const float* x, const float* n, std::size_t count,
                                                double n0, double c, double x0, NormalSums& s);
#endif

}  // namespace hartmann::accelerated
