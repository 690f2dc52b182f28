#include "report/utf8_output.h"

#include <cstddef>
#include <cstdint>

#include "measurements/utf8_decode.h"

namespace hartmann {
namespace {

void AppendCode(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      AppendCode(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendCode(out, 0xFFFD);
    } else {
      AppendCode(out, unit);
    }
  }
  return out;
}

std::string ValidUtf8(std::string_view bytes) {
  // Plain ASCII, the usual case, needs no decoding.
  bool ascii = true;
  for (const char b : bytes) ascii = ascii && static_cast<unsigned char>(b) < 0x80;
  if (ascii) return std::string(bytes);
  std::u16string text;
  DecodeUtf8(bytes, text);
  return ToUtf8(text);
}

}  // namespace hartmann
