// Built with AVX2 (and so SSSE3 and SSE4.1); called only where the processor has it.
#include <immintrin.h>

#include "measurements/line_shape.h"
#include "platform/cpu_features.h"

namespace hartmann {
namespace {

inline __m128i LoadSixteen(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

}  // namespace

std::int64_t ReadSameShapeLines(const LineShape& shape, const unsigned char*& p,
                                const unsigned char* end, float* x, float* n, std::int64_t limit) {
  const __m256i expected = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shape.expected));
  const __m256i digit = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shape.digit));
  const auto required = static_cast<std::uint32_t>((std::uint64_t{1} << shape.length) - 1);
  const __m256i zero_digit = _mm256_set1_epi8('0');
  const __m256i nine = _mm256_set1_epi8(9);
  const __m128i x_digits = LoadSixteen(shape.x_digits);
  const __m128i n_digits = LoadSixteen(shape.n_digits);
  const __m128i tens = _mm_set1_epi16(0x010A);          // bytes 10, 1: pairs of digits
  const __m128i hundreds = _mm_set1_epi32(0x00010064);  // 100, 1: fours
  const __m128i myriads = _mm_set1_epi32(0x00012710);   // 10000, 1: eights
  const __m128d powers = _mm_setr_pd(shape.x_power, shape.n_power);
  const __m128d signs = _mm_setr_pd(shape.x_negative ? -0.0 : 0.0, shape.n_negative ? -0.0 : 0.0);
  const __m128i low_bits = _mm_set1_epi64x(0x1FFFFFFF);
  const __m128i halfway = _mm_set1_epi64x(0x10000000);
  const std::size_t length = shape.length;
  const std::size_t n_start = shape.n_start;
  const unsigned char* q = p;
  std::int64_t stored = 0;
  while (stored < limit && end - q >= 32) {
    // Each place holds its byte, or a digit where the shape has one.
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i values = _mm256_sub_epi8(bytes, zero_digit);
    const __m256i is_digit = _mm256_cmpeq_epi8(_mm256_min_epu8(values, nine), values);
    const __m256i fits = _mm256_blendv_epi8(_mm256_cmpeq_epi8(bytes, expected), is_digit, digit);
    if ((static_cast<std::uint32_t>(_mm256_movemask_epi8(fits)) & required) != required) break;

    // The digits of x and of n flush right in eight bytes each, then joined in pairs, fours
    // and eights: two mantissas of at most eight digits, exact in 32 bits and in a double.
    const __m128i n_values =
        _mm_sub_epi8(LoadSixteen(q + n_start), _mm256_castsi256_si128(zero_digit));
    const __m128i both = _mm_or_si128(_mm_shuffle_epi8(_mm256_castsi256_si128(values), x_digits),
                                      _mm_shuffle_epi8(n_values, n_digits));
    const __m128i fours = _mm_madd_epi16(_mm_maddubs_epi16(both, tens), hundreds);
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), myriads);
    // One division gives each value correctly rounded to a double, as the general way has it;
    // a double exactly halfway between two floats must be left to it.
    const __m128d magnitudes = _mm_div_pd(_mm_cvtepi32_pd(eights), powers);
    const __m128i tails = _mm_and_si128(_mm_castpd_si128(magnitudes), low_bits);
    if (_mm_movemask_pd(_mm_castsi128_pd(_mm_cmpeq_epi64(tails, halfway))) != 0) break;
    // Rounding to nearest is the same for a value and its negative.
    const __m128 singles = _mm_cvtpd_ps(_mm_xor_pd(magnitudes, signs));
    x[stored] = _mm_cvtss_f32(singles);
    n[stored] = _mm_cvtss_f32(_mm_shuffle_ps(singles, singles, 1));
    ++stored;
    q += length;
  }
  p = q;
  return stored;
}

bool SameShapeLinesRun() {
  static const bool runs = platform::CpuHasAvx2();
  return runs;
}

}  // namespace hartmann
