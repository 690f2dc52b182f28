// Built with AVX2 (and without fused multiply-add): four pairs' terms at once.
#include "adjustment/block_terms_code.h"

namespace hartmann {

void ComputeBlockTermsAvx2(const float* x, const float* n, std::size_t size, double n0, double c,
                           double x0, BlockTerms& t) {
  ComputeBlockTermsCode(x, n, size, n0, c, x0, t);
}

bool Avx2TermsBuilt() {
  return true;
}

}  // namespace hartmann
