#pragma once

#include <cstddef>

namespace hartmann::accelerated {

// Counts the line ends among the bytes before the first NUL or byte from 0x80 and sets stop to
// that byte (size when there is none): each LF, and each CR that no LF follows (CR LF is one
// line end). A CR whose next byte is not among the size bytes counts as a line end. Written
// once with SSE2, which every x86-64 processor has, and once for any processor; CMake builds
// one of them.
std::size_t CountLineEnds(const unsigned char* bytes, std::size_t size, std::size_t& stop);

// The same count one byte at a time, from k on; k is left at the stop. Both forms end with it.
inline std::size_t CountLineEndsByteByByte(const unsigned char* bytes, std::size_t size,
                                           std::size_t& k) {
  std::size_t count = 0;
  for (; k < size && bytes[k] != 0 && bytes[k] < 0x80; ++k) {
    count += bytes[k] == '\n' || (bytes[k] == '\r' && (k + 1 == size || bytes[k + 1] != '\n'));
  }
  return count;
}

}  // namespace hartmann::accelerated
