#include "platform/cpu_features.h"

namespace hartmann::platform {

// GCC and Clang check the processor's flags and that the system saves the wide registers.
bool CpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

}  // namespace hartmann::platform
