#include "accelerated/count_lines.h"

#include "accelerated/count_line_ends.h"

namespace hartmann::accelerated {

BulkLines CountLines(std::span<const unsigned char> bytes) {
  const unsigned char* const p = bytes.data();
  std::size_t stop = 0;
  std::size_t line_ends = CountLineEnds(p, bytes.size(), stop);
  std::size_t end = stop;
  // A CR as the last byte: whether an LF follows it shows only in the next fill.
  if (stop == bytes.size() && stop > 0 && p[stop - 1] == '\r') {
    --line_ends;
    --end;
  }
  // The lines counted end at the last line end before that; the bytes behind it begin a line.
  while (end > 0 && p[end - 1] != '\n' && p[end - 1] != '\r') --end;
  return {static_cast<std::int64_t>(line_ends), end};
}

}  // namespace hartmann::accelerated
