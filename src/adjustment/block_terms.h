#pragma once

#include <cstddef>

#include "adjustment/iteration_result.h"
#include "adjustment/model_parameters.h"
#include "measurements/measurement_table.h"

namespace hartmann {

// Pairs whose terms are worked out together before they are added; the terms of one block
// stay in the first-level cache.
inline constexpr std::size_t kTermBlock = 256;

// The term each pair adds to each sum, in double, from the stored d and r.
struct BlockTerms {
  double a12[kTermBlock];
  double a13[kTermBlock];
  double b1[kTermBlock];
  double a22[kTermBlock];
  double a23[kTermBlock];
  double b2[kTermBlock];
  double a33[kTermBlock];
  double b3[kTermBlock];
  double ll[kTermBlock];
};

// The instructions that work out the terms. Both compute each term by the same double
// operations in the same order, so the terms are the same to the bit.
enum class TermInstructions { kBaseline, kAvx2 };

// Adds the terms of count pairs from x[0] and n[0] on to the sums, in pair order, with the
// terms worked out by the AVX2 instructions; only to be called when Avx2TermsBuilt() and the
// processor has them.
void GatherNormalSumsAvx2(const float* x, const float* n, std::size_t count, double n0, double c,
                          double x0, NormalSums& s);

// Whether this build holds the AVX2 terms (x86-64 builds do).
bool Avx2TermsBuilt();

// The AVX2 terms where the build holds them and the processor runs them, else the baseline.
TermInstructions FastestTermInstructions();

// GatherNormalSums with the terms worked out by the given instructions (AVX2 only where
// FastestTermInstructions() gives it).
NormalSums GatherNormalSumsBy(const MeasurementTable& table, const ModelParameters& parameters,
                              TermInstructions instructions);

}  // namespace hartmann
