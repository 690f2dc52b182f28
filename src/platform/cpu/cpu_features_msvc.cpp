#include "platform/cpu_features.h"

#include <intrin.h>

namespace hartmann::platform {

// AVX2 needs the processor's flag (leaf 7, EBX bit 5) and AVX with the system saving the
// wide registers (OSXSAVE, and XCR0 holding the SSE and AVX state).
bool CpuHasAvx2() {
  int info[4] = {};
  __cpuid(info, 0);
  if (info[0] < 7) return false;
  __cpuid(info, 1);
  const bool osxsave = (info[2] & (1 << 27)) != 0;
  const bool avx = (info[2] & (1 << 28)) != 0;
  if (!osxsave || !avx || (_xgetbv(0) & 0x6) != 0x6) return false;
  __cpuidex(info, 7, 0);
  return (info[1] & (1 << 5)) != 0;
}

}  // namespace hartmann::platform
