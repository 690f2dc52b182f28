#pragma once

#include <cstdint>

#include "accelerated/bulk_lines.h"
#include "adjustment/iteration_result.h"

namespace hartmann::accelerated {

#if HARTMANN_FIT_ACCELERATED
// Adds the terms of the first pairs from x[0] and n[0] on to the sums, in pair order and to
// the same bits as the literal loop, where the processor allows it; gives how many pairs it
// added (0 without AVX2), the literal loop adds the rest.
std::int64_t AddNormalSums(const float* x, const float* n, std::int64_t count, double n0, double c,
                           double x0, NormalSums& s);
#else
inline std::int64_t AddNormalSums(const float*, const float*, std::int64_t, double, double, double,
                                  NormalSums&) {
  return 0;
}
#endif

}  // namespace hartmann::accelerated
