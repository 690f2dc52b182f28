#include "adjustment/gather_normal_sums.h"
#include "adjustment/float_convention.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace hartmann {
namespace {

// Pairs whose terms are worked out together before they are added; the terms of one block
// stay in the first-level cache.
constexpr std::size_t kBlock = 256;

// The term each pair adds to each sum, in double, from the stored d and r.
struct BlockTerms {
  double a12[kBlock];
  double a13[kBlock];
  double b1[kBlock];
  double a22[kBlock];
  double a23[kBlock];
  double b2[kBlock];
  double a33[kBlock];
  double b3[kBlock];
  double ll[kBlock];
};

// The pairs of one block are independent of each other, so this loop runs on several pairs at
// once; each term is still the same sequence of double operations as in the sum below.
void ComputeBlockTerms(const float* x, const float* n, std::size_t size, double n0, double c,
                       double x0, BlockTerms& t) {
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

// Each sum is a float rounded after every addition, so the sums accumulate in single
// precision in file order; each term is evaluated in double from the stored floats:
// a12 += 1/d, a13 += c/d/d, r = n - n0 - c/d, b1 += r, a22 += 1/d/d, a23 += c/d/d/d,
// b2 += r/d, a33 += c*c/d/d/d/d, b3 += r*c/d/d, ll += r*r, left to right as written.
NormalSums GatherNormalSums(const MeasurementTable& table, const ModelParameters& parameters) {
  const double n0 = parameters.n0;
  const double c = parameters.c;
  const double x0 = parameters.x0;
  NormalSums s;
  BlockTerms t;
  const auto count = static_cast<std::size_t>(std::max<std::int64_t>(table.count, 0));
  for (std::size_t first = 1; first <= count; first += kBlock) {
    const std::size_t size = std::min(kBlock, count + 1 - first);
    ComputeBlockTerms(table.x.data() + first, table.n.data() + first, size, n0, c, x0, t);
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

}  // namespace hartmann
