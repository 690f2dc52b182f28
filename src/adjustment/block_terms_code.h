#pragma once

// The one text of the term code, compiled once for the baseline instruction set and once for
// AVX2. It stands in an unnamed namespace so that each file that includes it keeps its own
// copy: the linker can never put the AVX2 copy in place of the other.

#include <cstddef>

#include "adjustment/block_terms.h"

namespace hartmann {
namespace {

// The pairs of one block are independent of each other, so this loop runs on several pairs at
// once; each term is the same sequence of double operations as in the steps:
// d = x - x0, 1/d, c/d/d, r = n - n0 - c/d, 1/d/d, c/d/d/d, r/d, c*c/d/d/d/d, r*c/d/d, r*r,
// with d and r rounded to floats.
inline void ComputeBlockTermsCode(const float* x, const float* n, std::size_t size, double n0,
                                  double c, double x0, BlockTerms& t) {
  const double cc = c * c;
  for (std::size_t k = 0; k < size; ++k) {
    const float d = static_cast<float>(double{x[k]} - x0);
    const double dd = d;
    const double c_d = c / dd;
    const float r = static_cast<float>(double{n[k]} - n0 - c_d);
    const double rr = r;
    const double one_d = 1.0 / dd;
    const double c_dd = c_d / dd;
    t.a12[k] = one_d;
    t.a13[k] = c_dd;
    t.b1[k] = rr;
    t.a22[k] = one_d / dd;
    t.a23[k] = c_dd / dd;
    t.b2[k] = rr / dd;
    t.a33[k] = cc / dd / dd / dd / dd;
    t.b3[k] = rr * c / dd / dd;
    t.ll[k] = rr * rr;
  }
}

}  // namespace
}  // namespace hartmann
