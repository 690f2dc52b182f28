#include "platform/cpu_features.h"

namespace hartmann::platform {

// Compilers and processors without a known way to ask: the baseline code is always right.
bool CpuHasAvx2() {
  return false;
}

}  // namespace hartmann::platform
