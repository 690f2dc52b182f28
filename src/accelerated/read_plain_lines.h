#pragma once

#include <cstdint>
#include <span>

#include "accelerated/bulk_lines.h"

namespace hartmann::accelerated {

#if HARTMANN_FIT_ACCELERATED
// Reads the lines from the first byte on while each lies whole in the span and has the plain
// form: blanks (spaces, tabs), a sign, digits with at most one point, an exponent, a comma,
// the same for n, then LF, NUL, CR LF or a CR with a further byte in the span. It stores at most
// limit pairs from x[0] and n[0] on, each what the number scan gives for its field, and stops
// before the first line of another form, which the plain reader must read.
BulkLines ReadPlainLines(std::span<const unsigned char> bytes, float* x, float* n,
                         std::int64_t limit);
#else
inline BulkLines ReadPlainLines(std::span<const unsigned char>, float*, float*, std::int64_t) {
  return {};
}
#endif

}  // namespace hartmann::accelerated
