#pragma once

#include <cstddef>
#include <string>

namespace hartmann::platform {

// Standard input that is not a console: a stream of UTF-16 units (little-endian bytes) read
// with ReadFile, or of UTF-8 bytes when byte_units is set. Units read beyond a line end wait
// here for the next line.
struct RedirectedInput {
  bool byte_units = false;     // each byte is a unit, and a line is UTF-8
  std::u16string carry;        // units read and not yet served
  std::size_t next = 0;        // the next unit of carry to serve
  unsigned char odd_byte = 0;  // the first half of a unit split between two reads
  bool has_odd_byte = false;
  bool skip_line_feed = false;  // the last line ended in CR: a LF right after it belongs to it
  bool ended = false;           // the stream has ended or failed; it stays so
};

// Reads one line ended by CR, LF or CR LF; its units go to line unless it is null. False when
// the stream ends (a read of no bytes, a broken pipe or any other read error) before a line
// end, and at once in every later call. A CR at the end of one read does not wait for the
// next: a LF that follows it is dropped when it comes.
bool ReadRedirectedLine(void* input, RedirectedInput& state, std::u16string* line);

}  // namespace hartmann::platform
