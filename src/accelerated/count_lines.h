#pragma once

#include <span>

#include "accelerated/bulk_lines.h"

namespace hartmann::accelerated {

#if HARTMANN_FIT_ACCELERATED
// Counts the lines that begin at the first byte and end within the span, up to the first NUL
// or byte from 0x80 (which the plain reader must see): LF, CR LF and a lone CR end them, as
// the line rules have it. A CR as the last byte is left alone: its LF may follow later.
BulkLines CountLines(std::span<const unsigned char> bytes);
#else
inline BulkLines CountLines(std::span<const unsigned char>) {
  return {};
}
#endif

}  // namespace hartmann::accelerated
