#pragma once

// Code for AVX2 stands in functions marked HARTMANN_FIT_AVX2, each with Avx2 in its name
// (helpers too), in files built for the baseline instruction set. They run only where
// RunsAvx2() says so, which the baseline code asks once.
#if defined(__x86_64__) || defined(_M_X64)
#define HARTMANN_FIT_X86_64 1
#else
#define HARTMANN_FIT_X86_64 0
#endif

#if defined(__GNUC__) || defined(__clang__)
#define HARTMANN_FIT_AVX2 __attribute__((target("avx2")))
#else
#define HARTMANN_FIT_AVX2  // MSVC compiles AVX2 intrinsics in any function
#endif

namespace hartmann::accelerated {

// Whether the processor and the system run AVX2 code (false off x86-64).
bool RunsAvx2();

}  // namespace hartmann::accelerated
