#include "measurements/utf8_decode.h"

#include <cstddef>
#include <cstdint>

namespace hartmann {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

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

}  // namespace

void DecodeUtf8(std::string_view bytes, std::u16string& text) {
  text.clear();
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    if (lead < 0x80) {
      text.push_back(lead);
      ++i;
      continue;
    }
    const LeadRule rule = RuleFor(lead);
    if (rule.trailing < 0) {
      text.push_back(kReplacement);
      ++i;
      continue;
    }
    std::uint32_t code = lead & (0x3F >> rule.trailing);
    std::size_t j = i + 1;
    int taken = 0;
    for (; taken < rule.trailing && j < size; ++taken, ++j) {
      const auto next = static_cast<std::uint8_t>(bytes[j]);
      const std::uint8_t low = taken == 0 ? rule.second_low : 0x80;
      const std::uint8_t high = taken == 0 ? rule.second_high : 0xBF;
      if (next < low || next > high) break;
      code = (code << 6) | (next & 0x3F);
    }
    if (taken < rule.trailing) {
      // The valid prefix counts as one ill-formed subpart; decoding resumes at the byte
      // that broke the sequence.
      text.push_back(kReplacement);
      i = j;
      continue;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      text.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(code));
    }
    i = j;
  }
}

}  // namespace hartmann
