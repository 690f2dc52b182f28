#include "text/utf8.h"

#include <cstdint>

namespace hartmann {
namespace {

// The range of the second byte of a well-formed sequence depends on the lead byte; the
// narrower ranges exclude overlong forms, surrogates and code points above U+10FFFF.
struct LeadRule {
  int trailing;
  std::uint8_t second_low;
  std::uint8_t second_high;
};

LeadRule RuleFor(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
  if (lead == 0xF4) return {3, 0x80, 0x8F};
  return {-1, 0, 0};
}

bool IsAscii(std::string_view bytes) {
  for (const char b : bytes) {
    if (static_cast<unsigned char>(b) >= 0x80) return false;
  }
  return true;
}

}  // namespace

Utf8Character DecodeUtf8Character(std::string_view bytes) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  if (lead < 0x80) return {lead, 1, true};
  const LeadRule rule = RuleFor(lead);
  if (rule.trailing < 0) return {kReplacementCharacter, 1, false};
  char32_t code = lead & (0x3F >> rule.trailing);
  std::size_t length = 1;
  for (int taken = 0; taken < rule.trailing; ++taken, ++length) {
    // The valid prefix counts as one ill-formed subpart; decoding resumes at the byte that
    // broke the sequence.
    if (length == bytes.size()) return {kReplacementCharacter, length, false};
    const auto next = static_cast<std::uint8_t>(bytes[length]);
    const std::uint8_t low = taken == 0 ? rule.second_low : 0x80;
    const std::uint8_t high = taken == 0 ? rule.second_high : 0xBF;
    if (next < low || next > high) return {kReplacementCharacter, length, false};
    code = (code << 6) | (next & 0x3F);
  }
  return {code, length, true};
}

void DecodeUtf8(std::string_view bytes, std::u16string& text) {
  text.clear();
  while (!bytes.empty()) {
    const Utf8Character character = DecodeUtf8Character(bytes);
    AppendUtf16(text, character.code);
    bytes.remove_prefix(character.length);
  }
}

std::string ValidUtf8(std::string_view bytes) {
  // Plain ASCII, the usual case, needs no decoding.
  if (IsAscii(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Utf8Character character = DecodeUtf8Character(bytes);
    AppendUtf8(out, character.code);
    bytes.remove_prefix(character.length);
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t code) {
  char bytes[4];
  out.append(bytes, EncodeUtf8(code, bytes));
}

void AppendUtf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out.push_back(static_cast<char16_t>(code));
  } else {
    out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
  }
}

char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
  const char32_t unit = text[i++];
  if (unit >= 0xD800 && unit <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 &&
      text[i] <= 0xDFFF) {
    return 0x10000 + ((unit - 0xD800) << 10) + (text[i++] - 0xDC00u);
  }
  return unit;
}

std::size_t CountUtf8Characters(std::string_view valid) {
  std::size_t count = 0;
  for (const char byte : valid) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t code = NextCodePoint(text, i);
    AppendUtf8(out, IsSurrogate(code) ? kReplacementCharacter : code);
  }
  return out;
}

}  // namespace hartmann
