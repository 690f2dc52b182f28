#include "measurements/text_reader.h"

#include <cstdint>
#include <string_view>

#include "measurements/utf8_decode.h"

namespace hartmann {
namespace {

// Refills the buffer with one read of 4096 bytes; false when nothing came. A read error is
// remembered and ends the file for this reader.
bool Refill(TextReader& reader) {
  reader.fill = 0;
  reader.unread = 0;
  if (reader.file == platform::kNoFile || reader.failed) return false;
  const std::int64_t got = platform::ReadDataFile(reader.file, reader.buffer.data(),
                                                  reader.buffer.size(), reader.reason);
  if (got < 0) {
    reader.failed = true;
    return false;
  }
  reader.fill = static_cast<std::size_t>(got);
  reader.unread = reader.fill;
  return got > 0;
}

inline bool TakeByte(TextReader& reader, unsigned char& byte) {
  if (reader.unread == 0 && !Refill(reader)) return false;
  byte = reader.buffer[reader.fill - reader.unread];
  --reader.unread;
  return true;
}

// Only a byte that was really taken from the current fill is put back.
inline void PutBackByte(TextReader& reader) {
  ++reader.unread;
}

// Number of bytes that follow a lead byte, or -1 for a byte that cannot lead.
inline int TrailingBytes(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 1;
  if ((lead & 0xF0) == 0xE0) return 2;
  if ((lead & 0xF8) == 0xF0) return 3;
  return -1;
}

// Collects one line's bytes into reader.line_bytes when keep is set. The bytes after a lead
// byte are taken without looking at them, so a CR, LF or NUL among them ends nothing.
void CollectLine(TextReader& reader, bool keep) {
  std::string& bytes = reader.line_bytes;
  bytes.clear();
  for (;;) {
    unsigned char byte = 0;
    if (!TakeByte(reader, byte)) return;
    if (byte < 0x80) {
      if (byte == '\n' || byte == 0) return;
      if (byte == '\r') {
        // CR followed by LF is one line end; any other byte begins the next line.
        unsigned char next = 0;
        if (TakeByte(reader, next) && next != '\n') PutBackByte(reader);
        return;
      }
      if (keep) bytes.push_back(static_cast<char>(byte));
      continue;
    }
    const int trailing = TrailingBytes(byte);
    if (trailing < 0) {
      // A stray continuation byte, or 0xF8 to 0xFF.
      if (keep) bytes.push_back('?');
      continue;
    }
    char character[4] = {static_cast<char>(byte)};
    for (int k = 1; k <= trailing; ++k) {
      unsigned char next = 0;
      // A file that ends inside the character ends the line; the partial character is lost.
      if (!TakeByte(reader, next)) return;
      character[k] = static_cast<char>(next);
    }
    if (keep) bytes.append(character, static_cast<std::size_t>(trailing) + 1);
  }
}

}  // namespace

bool OpenTextReader(TextReader& reader, const std::u16string& path, std::u16string& reason) {
  reader.fill = 0;
  reader.unread = 0;
  reader.failed = false;
  reader.reason.clear();
  reader.file = platform::OpenDataFile(path, reason);
  return reader.file != platform::kNoFile;
}

void CloseTextReader(TextReader& reader) {
  if (reader.file != platform::kNoFile) platform::CloseDataFile(reader.file);
  reader.file = platform::kNoFile;
  reader.fill = 0;
  reader.unread = 0;
}

bool AtEnd(TextReader& reader) {
  unsigned char byte = 0;
  if (!TakeByte(reader, byte)) return true;
  PutBackByte(reader);
  return false;
}

void ReadLine(TextReader& reader, std::u16string& line) {
  CollectLine(reader, true);
  // A NUL byte can stand among the bytes only as part of a multi-byte character; the text
  // ends before it.
  std::string_view bytes = reader.line_bytes;
  bytes = bytes.substr(0, bytes.find('\0'));
  DecodeUtf8(bytes, line);
}

void SkipLine(TextReader& reader) {
  CollectLine(reader, false);
}

}  // namespace hartmann
