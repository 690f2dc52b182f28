#pragma once

#include <cstdint>

#include "accelerated/bulk_lines.h"

namespace hartmann {

// The sums of the normal equations over all pairs (only the upper triangle), ll the sum of
// squared residuals; the stage suffix _1 follows the elimination of n0, _2 that of c.
struct NormalSums {
  float a12 = 0.0f;
  float a13 = 0.0f;
  float b1 = 0.0f;
  float a22 = 0.0f;
  float a23 = 0.0f;
  float b2 = 0.0f;
  float a33 = 0.0f;
  float b3 = 0.0f;
  float ll = 0.0f;
};

}  // namespace hartmann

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
