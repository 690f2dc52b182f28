#include "measurements/byte_source.h"

#include <cstring>

#include "text/utf8.h"

namespace hartmann {
namespace {

constexpr std::size_t kRawFill = 4096;

void AppendUtf8(char32_t code, unsigned char* out, std::size_t& produced) {
  char bytes[4];
  const std::size_t length = EncodeUtf8(code, bytes);
  std::memcpy(out + produced, bytes, length);
  produced += length;
}

// Transcodes the UTF-16 code units of the file to UTF-8 until out has fewer than 7 bytes of
// room (an unpaired surrogate and the next character take 6) or the file ends.
std::int64_t Transcode(platform::FileHandle file, ByteSource& source, unsigned char* out,
                       std::size_t size, std::u16string& reason) {
  std::vector<unsigned char>& raw = source.raw;
  std::size_t produced = 0;
  while (produced + 7 <= size && !source.ended) {
    if (source.raw_end - source.raw_used < 2) {
      // The byte left over, if any, moves to the front; the next read goes behind it.
      const std::size_t kept = source.raw_end - source.raw_used;
      if (kept == 1) raw[0] = raw[source.raw_used];
      raw.resize(kRawFill);
      source.raw_used = 0;
      const std::int64_t got =
          platform::ReadDataFile(file, raw.data() + kept, kRawFill - kept, reason);
      if (got < 0) return -1;
      source.raw_end = kept + static_cast<std::size_t>(got);
      if (got == 0) {
        // A high surrogate or a byte left at the end: one U+FFFD for both.
        if (source.high != 0 || kept != 0) AppendUtf8(0xFFFD, out, produced);
        source.ended = true;
      }
      continue;
    }
    const unsigned char* unit = raw.data() + source.raw_used;
    source.raw_used += 2;
    const char16_t code = source.encoding == TextEncoding::kUtf16Le
                              ? static_cast<char16_t>(unit[0] | (unit[1] << 8))
                              : static_cast<char16_t>((unit[0] << 8) | unit[1]);
    const bool high = code >= 0xD800 && code <= 0xDBFF;
    const bool low = code >= 0xDC00 && code <= 0xDFFF;
    if (source.high != 0 && low) {
      AppendUtf8(0x10000 + ((source.high - 0xD800) << 10) + (code - 0xDC00), out, produced);
      source.high = 0;
      continue;
    }
    if (source.high != 0) AppendUtf8(0xFFFD, out, produced);
    source.high = high ? code : 0;
    if (!high) AppendUtf8(low ? 0xFFFD : code, out, produced);
  }
  return static_cast<std::int64_t>(produced);
}

}  // namespace

std::int64_t ReadSourceBytes(platform::FileHandle file, ByteSource& source, unsigned char* out,
                             std::size_t size, std::u16string& reason) {
  if (source.started && source.encoding == TextEncoding::kUtf8) {
    return platform::ReadDataFile(file, out, size, reason);
  }
  if (!source.started) {
    source.started = true;
    std::int64_t got = platform::ReadDataFile(file, out, size, reason);
    // A byte-order mark takes two bytes; a short read may bring only the first.
    if (got == 1 && (out[0] == 0xFF || out[0] == 0xFE)) {
      const std::int64_t more = platform::ReadDataFile(file, out + 1, size - 1, reason);
      if (more < 0) return -1;
      got += more;
    }
    if (got < 2 || !((out[0] == 0xFF && out[1] == 0xFE) || (out[0] == 0xFE && out[1] == 0xFF))) {
      return got;
    }
    source.encoding = out[0] == 0xFF ? TextEncoding::kUtf16Le : TextEncoding::kUtf16Be;
    source.raw.assign(out, out + got);
    source.raw_end = source.raw.size();
  }
  return Transcode(file, source, out, size, reason);
}

}  // namespace hartmann
