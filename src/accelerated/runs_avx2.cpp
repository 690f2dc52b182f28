#include "accelerated/avx2.h"
#include "platform/cpu_features.h"

namespace hartmann::accelerated {

bool RunsAvx2() {
  static const bool runs = HARTMANN_FIT_X86_64 && platform::CpuHasAvx2();
  return runs;
}

}  // namespace hartmann::accelerated
