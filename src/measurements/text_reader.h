#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_access.h"

namespace hartmann {

// An open data file read through a buffer of 4096 bytes. The unread bytes are always the tail
// of the last refill: the next byte to serve stands at position fill - unread.
struct TextReader {
  platform::FileHandle file = platform::kNoFile;
  std::array<unsigned char, 4096> buffer{};
  std::size_t fill = 0;
  std::size_t unread = 0;
  bool failed = false;     // a read error happened; the reader then behaves as at its end
  std::u16string reason;   // the system's text for that error
  std::string line_bytes;  // collected bytes of the line being read, reused between lines
};

// Opens the file for reading; false with a reason when it cannot be opened.
bool OpenTextReader(TextReader& reader, const std::u16string& path, std::u16string& reason);
void CloseTextReader(TextReader& reader);

// True when no byte follows. A reader that is not open, or whose file failed, is at its end.
bool AtEnd(TextReader& reader);

// Reads one line and gives its text without the line end.
void ReadLine(TextReader& reader, std::u16string& line);

// Reads one line by the same byte rules as ReadLine and throws it away, without decoding it.
void SkipLine(TextReader& reader);

}  // namespace hartmann
