#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 and its way to and from UTF-16, for every layer: the reader of UTF-16 files, the notes
// of the load and their box, the report and its picture, the terminal's system text. Decoding
// makes each maximal ill-formed subpart one U+FFFD; DecodeUtf8Character also tells where the
// bytes were no character, for a caller with a rule of its own (the system text).
namespace hartmann {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character at the start of bytes (which is not empty): its code point and its length in
// bytes; or, when the bytes there are no character, well_formed false, U+FFFD and the length
// of the maximal ill-formed subpart (at least 1).
struct Utf8Character {
  char32_t code;
  std::size_t length;
  bool well_formed;
};
Utf8Character DecodeUtf8Character(std::string_view bytes);

// Decodes UTF-8 to UTF-16 (text is replaced). Each maximal ill-formed subpart (a byte that
// cannot start a sequence, or a sequence cut short) becomes one U+FFFD.
void DecodeUtf8(std::string_view bytes, std::u16string& text);

// The bytes with every maximal ill-formed subpart replaced by U+FFFD; valid UTF-8 stays as it
// is.
std::string ValidUtf8(std::string_view bytes);

// Writes a code point (at most U+10FFFF) as UTF-8 to out; returns how many bytes it took.
// Inline: the reader of UTF-16 files calls it for every character.
inline std::size_t EncodeUtf8(char32_t code, char (&out)[4]) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

// Appends a code point (at most U+10FFFF) as UTF-8 or as UTF-16.
void AppendUtf8(std::string& out, char32_t code);
void AppendUtf16(std::u16string& out, char32_t code);

// The code point at text[i] and moves i past it: a surrogate pair is one code point, an
// unpaired surrogate stays itself (the caller decides what it stands for).
char32_t NextCodePoint(std::u16string_view text, std::size_t& i);

inline bool IsSurrogate(char32_t code) {
  return code >= 0xD800 && code <= 0xDFFF;
}

// The characters (code points) of valid UTF-8: its bytes other than continuation bytes.
std::size_t CountUtf8Characters(std::string_view valid);

// UTF-16 text as UTF-8; an unpaired surrogate (a file name byte that was not UTF-8) becomes
// U+FFFD, so the result is always valid UTF-8.
std::string ToUtf8(std::u16string_view text);

}  // namespace hartmann
