#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_access.h"

namespace hartmann {

// An open data file read through a buffer of 4096 bytes. The unread bytes are always the tail
// of the last refill: the next byte to serve stands at position fill - unread of buffer.
//
// The file is taken from the system in blocks of many buffers (fewer system calls); each
// refill then serves the next 4096 bytes of the block. A file opened for reading alone gives
// the same bytes in whatever pieces it is read, and the line rules see only the bytes and the
// end of the file, never where one fill ends, so the lines are the same as with reads of 4096.
struct TextReader {
  static constexpr std::size_t kBufferSize = 4096;
  static constexpr std::size_t kBlockSize = 64 * kBufferSize;

  platform::FileHandle file = platform::kNoFile;
  const unsigned char* buffer = nullptr;  // the current fill, inside block
  std::size_t fill = 0;
  std::size_t unread = 0;
  bool failed = false;     // a read error happened; the reader then behaves as at its end
  std::u16string reason;   // the system's text for that error
  std::string line_bytes;  // collected bytes of a line that does not lie whole in one fill
  std::vector<unsigned char> block;  // bytes read from the file and not yet served by a refill
  std::size_t block_size = 0;        // bytes the last block read brought
  std::size_t block_served = 0;      // of those, bytes handed to refills so far
};

// Opens the file for reading; false with a reason when it cannot be opened.
bool OpenTextReader(TextReader& reader, const std::u16string& path, std::u16string& reason);
void CloseTextReader(TextReader& reader);

// True when no byte follows. A reader that is not open, or whose file failed, is at its end.
bool AtEnd(TextReader& reader);

// Reads one line and gives its text without the line end.
void ReadLine(TextReader& reader, std::u16string& line);

// Reads one line by ReadLine's rules and gives its bytes undecoded, without the line end: a
// stray continuation byte or a byte from 0xF8 up stands as "?", a character cut short by the
// end of the file is left out. The view holds until the next call on the reader. ascii tells
// that every byte is below 0x80, so that the line's text is its bytes, one character each.
std::string_view ReadLineBytes(TextReader& reader, bool& ascii);

// Reads one line by the same byte rules as ReadLine and throws it away, without decoding it.
void SkipLine(TextReader& reader);

// Reads to the end of the file and gives the number of lines it held from where the reader
// stood: what `while (!AtEnd(reader)) { ++count; SkipLine(reader); }` counts.
std::int64_t CountLines(TextReader& reader);

}  // namespace hartmann
