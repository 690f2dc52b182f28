#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>

#include "accelerated/avx2.h"
#include "accelerated/count_line_ends.h"

namespace hartmann::accelerated {
namespace {

inline __m128i LoadSixteenBytes(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The same count 32 bytes at a time, from k on while 33 bytes are left (the last is only
// looked at for an LF behind a CR); k is left where it stopped, at the latest before the 32
// bytes that hold a NUL or a byte from 0x80.
HARTMANN_FIT_AVX2 std::size_t CountLineEndsAvx2(const unsigned char* bytes, std::size_t size,
                                                std::size_t& k) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i zero = _mm256_setzero_si256();
  std::size_t count = 0;
  bool special = false;
  while (!special && size - k >= 33) {
    __m256i counters = zero;
    const std::size_t loads = std::min<std::size_t>((size - k - 1) / 32, 255);
    for (std::size_t w = 0; w < loads; ++w, k += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + k));
      if (_mm256_movemask_epi8(_mm256_or_si256(v, _mm256_cmpeq_epi8(v, zero))) != 0) {
        special = true;
        break;
      }
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + k + 1));
      counters = _mm256_sub_epi8(
          counters,
          _mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf),
                                                                        _mm256_cmpeq_epi8(v, cr))));
    }
    const __m256i sums = _mm256_sad_epu8(counters, zero);
    count += static_cast<std::size_t>(_mm256_extract_epi64(sums, 0)) +
             static_cast<std::size_t>(_mm256_extract_epi64(sums, 1)) +
             static_cast<std::size_t>(_mm256_extract_epi64(sums, 2)) +
             static_cast<std::size_t>(_mm256_extract_epi64(sums, 3));
  }
  return count;
}

}  // namespace

// Sixteen bytes at a time, with the sixteen from one further on telling which CRs an LF
// follows. One counter per byte position, for at most 255 loads so that none overflows; then
// the sixteen counters are added up. Sixteen bytes that hold a NUL or a byte from 0x80 are
// left to the count byte by byte.
std::size_t CountLineEnds(const unsigned char* bytes, std::size_t size, std::size_t& stop) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  std::size_t count = 0;
  std::size_t k = 0;
  // Where the processor has AVX2, twice as many bytes a load first (the first pass of a large
  // file is bound by this loop and the system's copy).
  if (RunsAvx2()) count = CountLineEndsAvx2(bytes, size, k);
  bool special = false;
  while (!special && size - k >= 17) {
    __m128i counters = zero;
    const std::size_t loads = std::min<std::size_t>((size - k - 1) / 16, 255);
    for (std::size_t w = 0; w < loads; ++w, k += 16) {
      const __m128i v = LoadSixteenBytes(bytes + k);
      // A byte from 0x80 has its top bit set already; a NUL sets it by the comparison.
      if (_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, zero))) != 0) {
        special = true;
        break;
      }
      const __m128i next = LoadSixteenBytes(bytes + k + 1);
      counters = _mm_sub_epi8(
          counters, _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_andnot_si128(_mm_cmpeq_epi8(next, lf),
                                                                         _mm_cmpeq_epi8(v, cr))));
    }
    const __m128i sums = _mm_sad_epu8(counters, zero);
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
  count += CountLineEndsByteByByte(bytes, size, k);
  stop = k;
  return count;
}

}  // namespace hartmann::accelerated
