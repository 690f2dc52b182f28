// The shape reader: every function here is built for AVX2 (and so SSSE3 and SSE4.1) and is
// called only where the processor has it.
#include "accelerated/line_shape.h"

#if HARTMANN_FIT_X86_64
#include <immintrin.h>

#include <cstddef>

namespace hartmann::accelerated {
namespace {

HARTMANN_FIT_AVX2 inline __m128i LoadSixteenAvx2(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// The check that a line has the shape: each of its bytes holds the shape's byte, or a digit
// where the shape has one.
struct ShapeCheckAvx2 {
  __m256i expected;
  __m256i digit;
  std::uint32_t required;  // one bit for each byte of the line
};

HARTMANN_FIT_AVX2 inline ShapeCheckAvx2 MakeShapeCheckAvx2(const LineShape& shape) {
  return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(shape.expected)),
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shape.digit)),
          static_cast<std::uint32_t>((std::uint64_t{1} << shape.length) - 1)};
}

HARTMANN_FIT_AVX2 inline bool FitsAvx2(const ShapeCheckAvx2& check, const unsigned char* line) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line));
  const __m256i values = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
  const __m256i is_digit = _mm256_cmpeq_epi8(_mm256_min_epu8(values, _mm256_set1_epi8(9)), values);
  const __m256i fit =
      _mm256_blendv_epi8(_mm256_cmpeq_epi8(bytes, check.expected), is_digit, check.digit);
  return (static_cast<std::uint32_t>(_mm256_movemask_epi8(fit)) & check.required) == check.required;
}

// How many bytes from its start a line is looked at: the 32 of the shape check, and the 16
// from n's start (17 bytes in, when x takes 16).
HARTMANN_FIT_AVX2 inline std::ptrdiff_t ReachAvx2(const LineShape& shape) {
  return static_cast<std::ptrdiff_t>(shape.n_start + 16 > 32 ? shape.n_start + 16 : 32);
}

// The values of x and n from their mantissas (exact doubles) and powers of ten. One division
// gives each correctly rounded to a double, as the general way has it, and rounding to nearest
// is the same for a value and its negative. False, storing nothing, when a double lies exactly
// halfway between two floats: the general way must decide it.
HARTMANN_FIT_AVX2 inline bool StoreValuesAvx2(__m128d mantissas, __m128d powers, __m128d signs,
                                              float& x, float& n) {
  const __m128d magnitudes = _mm_div_pd(mantissas, powers);
  const __m128i tails = _mm_and_si128(_mm_castpd_si128(magnitudes), _mm_set1_epi64x(0x1FFFFFFF));
  if (_mm_movemask_pd(_mm_castsi128_pd(_mm_cmpeq_epi64(tails, _mm_set1_epi64x(0x10000000)))) != 0) {
    return false;
  }
  const __m128 singles = _mm_cvtpd_ps(_mm_xor_pd(magnitudes, signs));
  x = _mm_cvtss_f32(singles);
  n = _mm_cvtss_f32(_mm_shuffle_ps(singles, singles, 1));
  return true;
}

// The powers of ten of x and n, and their signs as the sign bits of doubles.
HARTMANN_FIT_AVX2 inline __m128d PowersAvx2(const LineShape& shape) {
  return _mm_setr_pd(shape.x_power, shape.n_power);
}

HARTMANN_FIT_AVX2 inline __m128d SignsAvx2(const LineShape& shape) {
  return _mm_setr_pd(shape.x_negative ? -0.0 : 0.0, shape.n_negative ? -0.0 : 0.0);
}

// The values of a line of a narrow shape: the digits of x and of n flush right in eight bytes
// each, then joined in pairs (10, 1), fours (100, 1) and eights (10000, 1): two mantissas of at
// most eight digits, exact in 32 bits and in a double. False as StoreValues.
HARTMANN_FIT_AVX2 inline bool StoreNarrowLineAvx2(const unsigned char* line, std::size_t n_start,
                                                  __m128i x_digits, __m128i n_digits,
                                                  __m128d powers, __m128d signs, float& x,
                                                  float& n) {
  const __m128i zero_digit = _mm_set1_epi8('0');
  const __m128i both = _mm_or_si128(
      _mm_shuffle_epi8(_mm_sub_epi8(LoadSixteenAvx2(line), zero_digit), x_digits),
      _mm_shuffle_epi8(_mm_sub_epi8(LoadSixteenAvx2(line + n_start), zero_digit), n_digits));
  const __m128i fours =
      _mm_madd_epi16(_mm_maddubs_epi16(both, _mm_set1_epi16(0x010A)), _mm_set1_epi32(0x00010064));
  const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
  return StoreValuesAvx2(_mm_cvtepi32_pd(eights), powers, signs, x, n);
}

// Lines of a wide shape, one at a time: x's 16 digit slots in the low half of a register, n's
// in the high half, joined in pairs, fours and eights as for short fields, then the two eights
// of each field into one mantissa of at most 15 digits (below 2^50).
HARTMANN_FIT_AVX2 std::int64_t ReadWideShapeLinesAvx2(const LineShape& shape,
                                                      const unsigned char*& p,
                                                      const unsigned char* end, float* x, float* n,
                                                      std::int64_t limit) {
  const ShapeCheckAvx2 check = MakeShapeCheckAvx2(shape);
  const __m256i zero_digit = _mm256_set1_epi8('0');
  const __m256i slots =
      _mm256_inserti128_si256(_mm256_castsi128_si256(LoadSixteenAvx2(shape.x_wide_digits)),
                              LoadSixteenAvx2(shape.n_wide_digits), 1);
  const __m256i tens = _mm256_set1_epi16(0x010A);
  const __m256i hundreds = _mm256_set1_epi32(0x00010064);
  const __m256i myriads = _mm256_set1_epi32(0x00012710);
  const __m256i hundred_millions = _mm256_set1_epi64x(100000000);
  // A whole number below 2^52 put into the mantissa of 2^52, less 2^52, is that number.
  const __m256i two_to_52_bits = _mm256_set1_epi64x(0x4330000000000000);
  const __m256d two_to_52 = _mm256_set1_pd(4503599627370496.0);
  const __m128d powers = PowersAvx2(shape);
  const __m128d signs = SignsAvx2(shape);
  const std::size_t length = shape.length;
  const std::size_t n_start = shape.n_start;
  const std::ptrdiff_t reach = ReachAvx2(shape);
  const unsigned char* q = p;
  std::int64_t stored = 0;
  while (stored < limit && end - q >= reach && FitsAvx2(check, q)) {
    const __m256i fields = _mm256_inserti128_si256(_mm256_castsi128_si256(LoadSixteenAvx2(q)),
                                                   LoadSixteenAvx2(q + n_start), 1);
    const __m256i digits = _mm256_shuffle_epi8(_mm256_sub_epi8(fields, zero_digit), slots);
    const __m256i fours = _mm256_madd_epi16(_mm256_maddubs_epi16(digits, tens), hundreds);
    // In each half: the first eight digits, the last eight, and the same again.
    const __m256i eights = _mm256_madd_epi16(_mm256_packs_epi32(fours, fours), myriads);
    const __m256i mantissas =
        _mm256_add_epi64(_mm256_mul_epu32(eights, hundred_millions), _mm256_srli_epi64(eights, 32));
    const __m256d exact =
        _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(mantissas, two_to_52_bits)), two_to_52);
    // x and n: the first double of each half.
    const __m128d both = _mm256_castpd256_pd128(_mm256_permute4x64_pd(exact, 0x08));
    if (!StoreValuesAvx2(both, powers, signs, x[stored], n[stored])) break;
    ++stored;
    q += length;
  }
  p = q;
  return stored;
}

}  // namespace

HARTMANN_FIT_AVX2 std::int64_t ReadSameShapeLinesAvx2(const LineShape& shape,
                                                      const unsigned char*& p,
                                                      const unsigned char* end, float* x, float* n,
                                                      std::int64_t limit) {
  if (shape.wide) return ReadWideShapeLinesAvx2(shape, p, end, x, n, limit);
  const ShapeCheckAvx2 check = MakeShapeCheckAvx2(shape);
  const __m256i zero_digit = _mm256_set1_epi8('0');
  const __m128i x_digits = LoadSixteenAvx2(shape.x_digits);
  const __m128i n_digits = LoadSixteenAvx2(shape.n_digits);
  const __m128i tens = _mm_set1_epi16(0x010A);          // bytes 10, 1: pairs of digits
  const __m128i hundreds = _mm_set1_epi32(0x00010064);  // 100, 1: fours
  const __m128i myriads = _mm_set1_epi32(0x00012710);   // 10000, 1: eights
  const __m128d powers = PowersAvx2(shape);
  const __m128d signs = SignsAvx2(shape);
  const std::size_t length = shape.length;
  const std::size_t n_start = shape.n_start;
  const std::ptrdiff_t reach = ReachAvx2(shape);
  const unsigned char* q = p;
  std::int64_t stored = 0;

  // Two lines at a time, one in each half of the registers; the steps are those of the single
  // line below.
  const __m256i x_digits_twice = _mm256_broadcastsi128_si256(x_digits);
  const __m256i n_digits_twice = _mm256_broadcastsi128_si256(n_digits);
  const __m256i tens_twice = _mm256_broadcastsi128_si256(tens);
  const __m256i hundreds_twice = _mm256_broadcastsi128_si256(hundreds);
  const __m256i myriads_twice = _mm256_broadcastsi128_si256(myriads);
  const __m256d powers_twice =
      _mm256_setr_pd(shape.x_power, shape.n_power, shape.x_power, shape.n_power);
  const __m256d signs_twice = _mm256_broadcast_pd(&signs);
  const __m256i low_bits_twice = _mm256_set1_epi64x(0x1FFFFFFF);
  const __m256i halfway_twice = _mm256_set1_epi64x(0x10000000);
  while (limit - stored >= 2 && end - q >= static_cast<std::ptrdiff_t>(length) + reach) {
    const unsigned char* const second = q + length;
    if (!FitsAvx2(check, q) || !FitsAvx2(check, second)) break;
    const __m256i starts = _mm256_inserti128_si256(_mm256_castsi128_si256(LoadSixteenAvx2(q)),
                                                   LoadSixteenAvx2(second), 1);
    const __m256i n_fields = _mm256_inserti128_si256(
        _mm256_castsi128_si256(LoadSixteenAvx2(q + n_start)), LoadSixteenAvx2(second + n_start), 1);
    const __m256i both =
        _mm256_or_si256(_mm256_shuffle_epi8(_mm256_sub_epi8(starts, zero_digit), x_digits_twice),
                        _mm256_shuffle_epi8(_mm256_sub_epi8(n_fields, zero_digit), n_digits_twice));
    const __m256i fours = _mm256_madd_epi16(_mm256_maddubs_epi16(both, tens_twice), hundreds_twice);
    const __m256i eights = _mm256_madd_epi16(_mm256_packs_epi32(fours, fours), myriads_twice);
    // x and n of the first line, then of the second.
    const __m128i mantissas = _mm256_castsi256_si128(_mm256_permute4x64_epi64(eights, 0x08));
    const __m256d magnitudes = _mm256_div_pd(_mm256_cvtepi32_pd(mantissas), powers_twice);
    const __m256i tails = _mm256_and_si256(_mm256_castpd_si256(magnitudes), low_bits_twice);
    if (_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(tails, halfway_twice))) != 0) {
      break;
    }
    const __m128 singles = _mm256_cvtpd_ps(_mm256_xor_pd(magnitudes, signs_twice));
    // x of both lines into the low half, n of both into the high half.
    const __m128 split = _mm_shuffle_ps(singles, singles, _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(x + stored), _mm_castps_si128(split));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(n + stored),
                     _mm_castps_si128(_mm_movehl_ps(split, split)));
    stored += 2;
    q += 2 * length;
  }

  while (stored < limit && end - q >= reach) {
    if (!FitsAvx2(check, q) ||
        !StoreNarrowLineAvx2(q, n_start, x_digits, n_digits, powers, signs, x[stored], n[stored])) {
      break;
    }
    ++stored;
    q += length;
  }
  p = q;
  return stored;
}

HARTMANN_FIT_AVX2 std::int64_t ReadLinesOfKnownShapesAvx2(const LineShape* shapes, int count,
                                                          int& current, const unsigned char*& p,
                                                          const unsigned char* end, float* x,
                                                          float* n, std::int64_t limit) {
  // The narrow shapes; each is read from memory for the line it is tried on (no wide locals:
  // a Windows build does not align its stack to 32 bytes).
  constexpr int kMost = 4;
  int known[kMost];
  int kept = 0;
  int last = 0;
  for (int k = 0; k < count && kept < kMost; ++k) {
    if (!shapes[k].valid || shapes[k].wide) continue;
    if (k == current) last = kept;
    known[kept++] = k;
  }
  if (kept == 0) return 0;
  const unsigned char* q = p;
  std::int64_t stored = 0;
  // A shape looks at 32 bytes from a line's start and at 16 from n's start, which lies at most
  // 17 bytes in.
  while (stored < limit && end - q >= 33) {
    int k = last;
    if (!FitsAvx2(MakeShapeCheckAvx2(shapes[known[k]]), q)) {
      k = -1;
      for (int j = 0; j < kept; ++j) {
        if (j != last && FitsAvx2(MakeShapeCheckAvx2(shapes[known[j]]), q)) {
          k = j;
          break;
        }
      }
      if (k < 0) break;
    }
    const LineShape& shape = shapes[known[k]];
    if (!StoreNarrowLineAvx2(q, shape.n_start, LoadSixteenAvx2(shape.x_digits),
                             LoadSixteenAvx2(shape.n_digits), PowersAvx2(shape), SignsAvx2(shape),
                             x[stored], n[stored])) {
      break;
    }
    ++stored;
    q += shape.length;
    last = k;
  }
  if (stored > 0) current = known[last];
  p = q;
  return stored;
}

}  // namespace hartmann::accelerated
#endif
