#include "measurements/text_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace hartmann {
namespace {

void CheckFill(TextCheck& check, const unsigned char* bytes, std::size_t size) {
  check.nul = check.nul || std::memchr(bytes, 0, size) != nullptr;
  const std::size_t looked = static_cast<std::size_t>(
      std::min<std::uint64_t>(size, TextCheck::kLookedAtBytes - check.looked));
  for (std::size_t k = 0; k < looked; ++k) {
    const unsigned char byte = bytes[k];
    check.control += (byte < 0x20 && (byte < 0x09 || byte > 0x0D)) || byte == 0x7F;
  }
  check.looked += looked;
}

// The size of the next fill: a file that (nearly) filled the buffer is likely to be big, so
// the next fill takes twice as much, up to the largest.
std::size_t NextFillSize(const TextReader& reader) {
  const std::size_t size = reader.buffer.size();
  const bool was_full = reader.fill + 8 > size;
  if (was_full && size < reader.largest_buffer) {
    return std::max(TextReader::kFirstBufferSize, 2 * size);
  }
  return size;
}

// Reads up to into.size() bytes into into and looks at them for the text check: the number
// read, 0 at the end of the file, -1 on a read error (its reason in reader.reason).
std::int64_t ReadFill(TextReader& reader, PageBuffer& into) {
  const std::int64_t got =
      ReadSourceBytes(reader.file, reader.source, into.data(), into.size(), reader.reason);
  if (got > 0 && reader.check.enabled) {
    CheckFill(reader.check, into.data(), static_cast<std::size_t>(got));
  }
  return got;
}

// Reads the next fill once the last one is used up (or takes the one read ahead); false when
// nothing came. A read error is remembered and ends the file for this reader. The line rules
// see only the bytes and the end of the file, never where a fill ends, so the size of a fill
// changes no line.
bool Refill(TextReader& reader) {
  const std::size_t size = NextFillSize(reader);
  reader.fill = 0;
  reader.unread = 0;
  std::int64_t got = 0;
  if (reader.ahead_ready) {
    reader.ahead_ready = false;
    got = reader.ahead_got;
    if (got >= 0) std::swap(reader.buffer, reader.ahead);
  } else {
    if (reader.file == platform::kNoFile || reader.failed) return false;
    reader.buffer.resize(size);
    got = ReadFill(reader, reader.buffer);
  }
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

// Only the byte just taken is put back; it stays in the fill it came from.
inline void PutBackByte(TextReader& reader) {
  ++reader.unread;
}

// The bytes that are characters of their own: below 0x80, but not LF, CR or NUL.
constexpr std::array<bool, 256> kOrdinary = [] {
  std::array<bool, 256> ordinary{};
  for (int byte = 1; byte < 0x80; ++byte) ordinary[byte] = byte != '\n' && byte != '\r';
  return ordinary;
}();

// How many bytes follow a lead byte 110xxxxx, 1110xxxx or 11110xxx; -1 for any other byte
// from 0x80.
int FollowingBytes(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 1;
  if ((lead & 0xF0) == 0xE0) return 2;
  if ((lead & 0xF8) == 0xF0) return 3;
  return -1;
}

}  // namespace

void PageBuffer::resize(std::size_t size) {
  if (size > room_) {
    bytes_.reset();
    size_ = room_ = 0;
    const std::size_t room = (size + kPage - 1) / kPage * kPage;
    bytes_.reset(static_cast<unsigned char*>(::operator new[](room, std::align_val_t{kPage})));
    room_ = room;
  }
  size_ = size;
}

TextReader::~TextReader() {
  CloseTextReader(*this);
}

bool OpenTextReader(TextReader& reader, const std::u16string& path, std::u16string& reason) {
  CloseTextReader(reader);
  reader.source = ByteSource{};
  reader.failed = false;
  reader.reason.clear();
  const bool check_text = reader.check.enabled;
  reader.check = TextCheck{};
  reader.check.enabled = check_text;
  reader.file = platform::OpenDataFile(path, reason);
  return reader.file != platform::kNoFile;
}

void CloseTextReader(TextReader& reader) {
  if (reader.file != platform::kNoFile) platform::CloseDataFile(reader.file);
  reader.file = platform::kNoFile;
  reader.fill = 0;
  reader.unread = 0;
  reader.ahead_ready = false;
}

void ReadAhead(TextReader& reader) {
  if (reader.ahead_ready || reader.file == platform::kNoFile || reader.failed) return;
  reader.ahead.resize(NextFillSize(reader));
  // A read error is kept for the fill that takes these bytes; the reason is not looked at
  // before.
  reader.ahead_got = ReadFill(reader, reader.ahead);
  reader.ahead_ready = true;
}

bool AtEnd(TextReader& reader) {
  unsigned char byte = 0;
  if (!TakeByte(reader, byte)) return true;
  PutBackByte(reader);
  return false;
}

std::string_view ReadLine(TextReader& reader) {
  std::string& line = reader.line;
  line.clear();
  bool nul_inside = false;
  while (reader.unread > 0 || Refill(reader)) {
    // Ordinary bytes are taken in one run. A line of only such bytes that ends in the fill is
    // served where it stands.
    const std::span<const unsigned char> rest = UnreadBytes(reader);
    std::size_t k = 0;
    while (k < rest.size() && kOrdinary[rest[k]]) ++k;
    const std::string_view run(reinterpret_cast<const char*>(rest.data()), k);
    reader.unread -= k;
    if (line.empty() && k < rest.size() && (rest[k] == '\n' || rest[k] == 0)) {
      --reader.unread;
      return run;
    }
    line.append(run);
    if (k == rest.size()) continue;  // the line goes on in the next fill
    unsigned char byte = 0;
    TakeByte(reader, byte);
    if (byte == '\n' || byte == 0) break;
    if (byte == '\r') {
      // CR followed by LF is one line end; any other byte begins the next line.
      unsigned char next = 0;
      if (TakeByte(reader, next) && next != '\n') PutBackByte(reader);
      break;
    }
    const int following = FollowingBytes(byte);
    if (following < 0) {
      line.push_back('?');  // a stray continuation byte, or 0xF8 to 0xFF
      continue;
    }
    // A lead byte takes its following bytes whatever they are, so a line end among them ends
    // nothing. A character cut short by the end of the file is dropped and ends the line.
    const std::size_t start = line.size();
    line.push_back(static_cast<char>(byte));
    for (int f = 0; f < following; ++f) {
      if (!TakeByte(reader, byte)) {
        line.resize(start);
        break;
      }
      nul_inside = nul_inside || byte == 0;
      line.push_back(static_cast<char>(byte));
    }
  }
  // A NUL taken inside a character ends the line's text, though reading went on.
  if (nul_inside) return std::string_view(line).substr(0, line.find('\0'));
  return line;
}

bool LooksLikeText(const TextReader& reader, std::u16string& reason) {
  const TextCheck& check = reader.check;
  if (check.nul) {
    reason = reader.source.encoding == TextEncoding::kUtf8
                 ? u"keine Textdatei (sie enthält NUL-Bytes)"
                 : u"keine Textdatei (sie enthält NUL-Zeichen)";
    return false;
  }
  if (check.control * 10 > check.looked) {
    reason = u"keine Textdatei (sie besteht zu einem großen Teil aus Steuerzeichen)";
    return false;
  }
  return true;
}

std::int64_t FileSize(const TextReader& reader) {
  return reader.file == platform::kNoFile ? -1 : platform::DataFileSize(reader.file);
}

bool ReadFailed(const TextReader& reader, std::u16string& reason) {
  if (reader.failed) reason = reader.reason;
  return reader.failed;
}

TextEncoding Encoding(const TextReader& reader) {
  return reader.source.encoding;
}

std::span<const unsigned char> UnreadBytes(const TextReader& reader) {
  return {reader.buffer.data() + (reader.fill - reader.unread), reader.unread};
}

void ConsumeBytes(TextReader& reader, std::size_t bytes) {
  reader.unread -= bytes;
}

}  // namespace hartmann
