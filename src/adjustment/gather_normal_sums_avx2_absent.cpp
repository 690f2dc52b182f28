// Builds for processors without AVX2 hold only the baseline terms; this is never called there.
#include "adjustment/block_terms.h"

namespace hartmann {

void GatherNormalSumsAvx2(const float*, const float*, std::size_t, double, double, double,
                          NormalSums&) {}

bool Avx2TermsBuilt() {
  return false;
}

}  // namespace hartmann
