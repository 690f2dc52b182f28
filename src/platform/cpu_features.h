#pragma once

namespace hartmann::platform {

// True when the processor and the operating system both support the AVX2 instructions, so
// that code built for them may run. False where it cannot be told.
bool CpuHasAvx2();

}  // namespace hartmann::platform
