#include <algorithm>
#include <cstdint>
#include <cstring>

#include "accelerated/count_line_ends.h"

namespace hartmann::accelerated {
namespace {

constexpr std::uint64_t kEachByte = 0x0101010101010101;

inline std::uint64_t LoadEightBytes(const unsigned char* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);  // the order of the bytes does not matter here
  return word;
}

// The top bit of each byte of x that is zero; the low seven bits of a byte plus 0x7F carry
// into its top bit unless all are zero, and nothing carries into the next byte.
inline std::uint64_t ZeroBytes(std::uint64_t x) {
  return ~(((x & (kEachByte * 0x7F)) + kEachByte * 0x7F) | x) & (kEachByte * 0x80);
}

}  // namespace

// Eight bytes at a time, with the word from one byte further on telling which CRs an LF
// follows (its byte i is the byte after byte i of the word, whatever the byte order). One
// counter per byte position, for at most 255 words; then the eight counters are added up.
std::size_t CountLineEnds(const unsigned char* bytes, std::size_t size, std::size_t& stop) {
  std::size_t count = 0;
  std::size_t k = 0;
  bool special = false;
  while (!special && size - k >= 9) {
    std::uint64_t counters = 0;
    const std::size_t words = std::min<std::size_t>((size - k - 1) / 8, 255);
    for (std::size_t w = 0; w < words; ++w, k += 8) {
      const std::uint64_t word = LoadEightBytes(bytes + k);
      if (((word | ZeroBytes(word)) & (kEachByte * 0x80)) != 0) {
        special = true;
        break;
      }
      const std::uint64_t next = LoadEightBytes(bytes + k + 1);
      // A line ends at an LF, and at a CR whose next byte is not an LF.
      counters +=
          (ZeroBytes(word ^ (kEachByte * '\n')) |
           (ZeroBytes(word ^ (kEachByte * '\r')) & ~ZeroBytes(next ^ (kEachByte * '\n')))) >>
          7;
    }
    counters = (counters & 0x00FF00FF00FF00FF) + ((counters >> 8) & 0x00FF00FF00FF00FF);
    count += static_cast<std::size_t>((counters * 0x0001000100010001) >> 48);
  }
  count += CountLineEndsByteByByte(bytes, size, k);
  stop = k;
  return count;
}

}  // namespace hartmann::accelerated
