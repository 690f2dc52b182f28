#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "measurements/load_notes.h"
#include "platform/file_access.h"

namespace hartmann {

// How a data file's bytes reach the line rules: as they are, or, for a file that begins with a
// UTF-16 byte-order mark (FF FE little-endian, FE FF big-endian), transcoded to UTF-8, the mark
// too, so that the line rules see the bytes of the same text in UTF-8. Only byte_source.cpp
// touches the fields.
struct ByteSource {
  bool started = false;  // the first bytes have been looked at
  TextEncoding encoding = TextEncoding::kUtf8;
  std::vector<unsigned char> raw;  // UTF-16 bytes read; those from raw_used to raw_end are new
  std::size_t raw_used = 0;
  std::size_t raw_end = 0;
  char16_t high = 0;  // a high surrogate that waits for its low one
  bool ended = false;
};

// Reads up to size bytes for the line rules into out: the number, 0 at the end of the file, or
// -1 on a read error with its reason. An unpaired surrogate, or a code unit cut short by the
// end of the file, becomes U+FFFD. A UTF-16 file's bytes come in fills of at least size - 7.
std::int64_t ReadSourceBytes(platform::FileHandle file, ByteSource& source, unsigned char* out,
                             std::size_t size, std::u16string& reason);

}  // namespace hartmann
