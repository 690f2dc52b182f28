#include "platform/posix/utf8_text.h"

#include <cstddef>
#include <cstdint>

#include "text/utf8.h"

namespace hartmann::platform {

std::u16string FromSystemText(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const Utf8Character character = DecodeUtf8Character(bytes);
    if (character.well_formed) {
      AppendUtf16(text, character.code);
      bytes.remove_prefix(character.length);
    } else {
      // A byte that is not part of valid UTF-8 travels alone, as U+DC00 plus the byte.
      text.push_back(static_cast<char16_t>(0xDC00 + static_cast<std::uint8_t>(bytes[0])));
      bytes.remove_prefix(1);
    }
  }
  return text;
}

std::string ToSystemText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t code = NextCodePoint(text, i);
    if (code >= 0xDC80 && code <= 0xDCFF) {
      out.push_back(static_cast<char>(code - 0xDC00));  // a byte that was not valid UTF-8
    } else {
      AppendUtf8(out, IsSurrogate(code) ? kReplacementCharacter : code);
    }
  }
  return out;
}

}  // namespace hartmann::platform
