// The sums with AVX2 (and without fused multiply-add): the terms of four pairs at once, each by
// the same double operations as the steps, then added one pair after the other. Every function
// here is built for AVX2 and called only where the processor has it.
#include "accelerated/normal_sums_avx2.h"

#if HARTMANN_FIT_X86_64
#include <immintrin.h>

namespace hartmann::accelerated {
namespace {

// The terms of four pairs, one pair in each lane.
struct FourTermsAvx2 {
  __m256d a12, a13, b1, a22, a23, b2, a33, b3, ll;
};

// d = x - x0 and r = n - n0 - c/d are rounded to floats; every term is a double.
HARTMANN_FIT_AVX2 inline FourTermsAvx2 ComputeFourTermsAvx2(const float* x, const float* n,
                                                            __m256d n0, __m256d c, __m256d x0,
                                                            __m256d cc) {
  const __m256d dd =
      _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(x)), x0)));
  const __m256d c_d = _mm256_div_pd(c, dd);
  const __m256d rr = _mm256_cvtps_pd(
      _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(n)), n0), c_d)));
  const __m256d one_d = _mm256_div_pd(_mm256_set1_pd(1.0), dd);
  const __m256d c_dd = _mm256_div_pd(c_d, dd);
  FourTermsAvx2 t;
  t.a12 = one_d;
  t.a13 = c_dd;
  t.b1 = rr;
  t.a22 = _mm256_div_pd(one_d, dd);
  t.a23 = _mm256_div_pd(c_dd, dd);
  t.b2 = _mm256_div_pd(rr, dd);
  t.a33 = _mm256_div_pd(_mm256_div_pd(_mm256_div_pd(_mm256_div_pd(cc, dd), dd), dd), dd);
  t.b3 = _mm256_div_pd(_mm256_div_pd(_mm256_mul_pd(rr, c), dd), dd);
  t.ll = _mm256_mul_pd(rr, rr);
  return t;
}

// The terms of four pairs while they wait for their additions, as plain doubles: they are
// stored and loaded unaligned, as a Windows build does not align its stack to 32 bytes.
struct HeldTerms {
  double a12[4], a13[4], b1[4], a22[4], a23[4], b2[4], a33[4], b3[4], ll[4];
};

HARTMANN_FIT_AVX2 inline void HoldAvx2(const FourTermsAvx2& t, HeldTerms& h) {
  _mm256_storeu_pd(h.a12, t.a12);
  _mm256_storeu_pd(h.a13, t.a13);
  _mm256_storeu_pd(h.b1, t.b1);
  _mm256_storeu_pd(h.a22, t.a22);
  _mm256_storeu_pd(h.a23, t.a23);
  _mm256_storeu_pd(h.b2, t.b2);
  _mm256_storeu_pd(h.a33, t.a33);
  _mm256_storeu_pd(h.b3, t.b3);
  _mm256_storeu_pd(h.ll, t.ll);
}

HARTMANN_FIT_AVX2 inline FourTermsAvx2 TakeAvx2(const HeldTerms& h) {
  FourTermsAvx2 t;
  t.a12 = _mm256_loadu_pd(h.a12);
  t.a13 = _mm256_loadu_pd(h.a13);
  t.b1 = _mm256_loadu_pd(h.b1);
  t.a22 = _mm256_loadu_pd(h.a22);
  t.a23 = _mm256_loadu_pd(h.a23);
  t.b2 = _mm256_loadu_pd(h.b2);
  t.a33 = _mm256_loadu_pd(h.a33);
  t.b3 = _mm256_loadu_pd(h.b3);
  t.ll = _mm256_loadu_pd(h.ll);
  return t;
}

// One sum's addition: in double from the stored float, rounded to a float.
HARTMANN_FIT_AVX2 inline void AddAvx2(float& sum, double term) {
  sum = static_cast<float>(sum + term);
}

// The four lanes in pair order. They are taken from the register, not through memory: a
// load from a wide store would wait for the divisions before it to finish.
HARTMANN_FIT_AVX2 inline void AddFourAvx2(float& sum, __m256d terms) {
  const __m128d low = _mm256_castpd256_pd128(terms);
  const __m128d high = _mm256_extractf128_pd(terms, 1);
  AddAvx2(sum, _mm_cvtsd_f64(low));
  AddAvx2(sum, _mm_cvtsd_f64(_mm_unpackhi_pd(low, low)));
  AddAvx2(sum, _mm_cvtsd_f64(high));
  AddAvx2(sum, _mm_cvtsd_f64(_mm_unpackhi_pd(high, high)));
}

// Four sums held side by side as doubles that are floats. Each step adds one pair's four terms
// in double and rounds each lane to a float, as four single additions would.
HARTMANN_FIT_AVX2 inline __m256d AddRowAvx2(__m256d sums, __m256d row) {
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_add_pd(sums, row)));
}

// Adds the terms of four pairs to four sums held side by side: the four terms of each pair
// are first put into one register (a transpose), then added pair after pair.
HARTMANN_FIT_AVX2 inline __m256d AddFourRowsAvx2(__m256d sums, __m256d a, __m256d b, __m256d c,
                                                 __m256d d) {
  const __m256d ab_even = _mm256_unpacklo_pd(a, b);
  const __m256d ab_odd = _mm256_unpackhi_pd(a, b);
  const __m256d cd_even = _mm256_unpacklo_pd(c, d);
  const __m256d cd_odd = _mm256_unpackhi_pd(c, d);
  sums = AddRowAvx2(sums, _mm256_permute2f128_pd(ab_even, cd_even, 0x20));
  sums = AddRowAvx2(sums, _mm256_permute2f128_pd(ab_odd, cd_odd, 0x20));
  sums = AddRowAvx2(sums, _mm256_permute2f128_pd(ab_even, cd_even, 0x31));
  return AddRowAvx2(sums, _mm256_permute2f128_pd(ab_odd, cd_odd, 0x31));
}

}  // namespace

HARTMANN_FIT_AVX2 std::size_t AddNormalSumsAvx2(const float* x, const float* n, std::size_t count,
                                                double n0, double c, double x0, NormalSums& s) {
  const __m256d v_n0 = _mm256_set1_pd(n0);
  const __m256d v_c = _mm256_set1_pd(c);
  const __m256d v_x0 = _mm256_set1_pd(x0);
  const __m256d v_cc = _mm256_set1_pd(c * c);
  // Terms and sums in one loop: the additions of four pairs wait on each other, the
  // divisions of the next four do not, so both run side by side. The terms are worked out one
  // group of four pairs ahead of their additions: additions that waited on divisions of the
  // same round filled the processor's queues, and the divisions of the next group could not
  // start. Eight of the sums are added four at a time, lane by lane; ll
  // alone.
  __m256d first = _mm256_setr_pd(s.a12, s.a13, s.b1, s.a22);
  __m256d second = _mm256_setr_pd(s.a23, s.b2, s.a33, s.b3);
  const std::size_t groups = count / 4;
  HeldTerms ahead[2];
  if (groups > 0) HoldAvx2(ComputeFourTermsAvx2(x, n, v_n0, v_c, v_x0, v_cc), ahead[0]);
  for (std::size_t g = 0; g < groups; ++g) {
    if (g + 1 < groups) {
      const std::size_t next = 4 * (g + 1);
      HoldAvx2(ComputeFourTermsAvx2(x + next, n + next, v_n0, v_c, v_x0, v_cc), ahead[(g + 1) % 2]);
    }
    const FourTermsAvx2 t = TakeAvx2(ahead[g % 2]);
    first = AddFourRowsAvx2(first, t.a12, t.a13, t.b1, t.a22);
    second = AddFourRowsAvx2(second, t.a23, t.b2, t.a33, t.b3);
    AddFourAvx2(s.ll, t.ll);
  }
  const std::size_t k = 4 * groups;
  double held[8];
  _mm256_storeu_pd(held, first);
  _mm256_storeu_pd(held + 4, second);
  s.a12 = static_cast<float>(held[0]);
  s.a13 = static_cast<float>(held[1]);
  s.b1 = static_cast<float>(held[2]);
  s.a22 = static_cast<float>(held[3]);
  s.a23 = static_cast<float>(held[4]);
  s.b2 = static_cast<float>(held[5]);
  s.a33 = static_cast<float>(held[6]);
  s.b3 = static_cast<float>(held[7]);
  return k;
}

}  // namespace hartmann::accelerated
#endif
