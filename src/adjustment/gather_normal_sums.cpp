#include "adjustment/gather_normal_sums.h"
#include "adjustment/float_convention.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "adjustment/block_terms.h"
#include "adjustment/block_terms_code.h"
#include "platform/cpu_features.h"

namespace hartmann {

TermInstructions FastestTermInstructions() {
  static const TermInstructions fastest = Avx2TermsBuilt() && platform::CpuHasAvx2()
                                              ? TermInstructions::kAvx2
                                              : TermInstructions::kBaseline;
  return fastest;
}

// Each sum is a float rounded after every addition, so the sums accumulate in single
// precision in file order; each term is evaluated in double from the stored floats:
// a12 += 1/d, a13 += c/d/d, r = n - n0 - c/d, b1 += r, a22 += 1/d/d, a23 += c/d/d/d,
// b2 += r/d, a33 += c*c/d/d/d/d, b3 += r*c/d/d, ll += r*r, left to right as written.
NormalSums GatherNormalSumsBy(const MeasurementTable& table, const ModelParameters& parameters,
                              TermInstructions instructions) {
  const double n0 = parameters.n0;
  const double c = parameters.c;
  const double x0 = parameters.x0;
  const bool avx2 = instructions == TermInstructions::kAvx2;
  NormalSums s;
  const auto count = static_cast<std::size_t>(std::max<std::int64_t>(table.count, 0));
  if (avx2) {
    GatherNormalSumsAvx2(table.x.data() + 1, table.n.data() + 1, count, n0, c, x0, s);
    return s;
  }
  BlockTerms t;
  for (std::size_t first = 1; first <= count; first += kTermBlock) {
    const std::size_t size = std::min(kTermBlock, count + 1 - first);
    ComputeBlockTermsCode(table.x.data() + first, table.n.data() + first, size, n0, c, x0, t);
    for (std::size_t k = 0; k < size; ++k) {
      s.a12 = static_cast<float>(s.a12 + t.a12[k]);
      s.a13 = static_cast<float>(s.a13 + t.a13[k]);
      s.b1 = static_cast<float>(s.b1 + t.b1[k]);
      s.a22 = static_cast<float>(s.a22 + t.a22[k]);
      s.a23 = static_cast<float>(s.a23 + t.a23[k]);
      s.b2 = static_cast<float>(s.b2 + t.b2[k]);
      s.a33 = static_cast<float>(s.a33 + t.a33[k]);
      s.b3 = static_cast<float>(s.b3 + t.b3[k]);
      s.ll = static_cast<float>(s.ll + t.ll[k]);
    }
  }
  return s;
}

NormalSums GatherNormalSums(const MeasurementTable& table, const ModelParameters& parameters) {
  return GatherNormalSumsBy(table, parameters, FastestTermInstructions());
}

}  // namespace hartmann
