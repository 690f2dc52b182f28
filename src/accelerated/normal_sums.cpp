#include "accelerated/normal_sums.h"

#include "accelerated/normal_sums_avx2.h"

namespace hartmann::accelerated {

std::int64_t AddNormalSums(const float* x, const float* n, std::int64_t count, double n0, double c,
                           double x0, NormalSums& s) {
#if HARTMANN_FIT_X86_64
  if (count > 0 && RunsAvx2()) {
    return static_cast<std::int64_t>(
        AddNormalSumsAvx2(x, n, static_cast<std::size_t>(count), n0, c, x0, s));
  }
#endif
  (void)x, (void)n, (void)count, (void)n0, (void)c, (void)x0, (void)s;
  return 0;
}

}  // namespace hartmann::accelerated
