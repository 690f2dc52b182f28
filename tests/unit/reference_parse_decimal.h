#pragma once

// The number scan done the plain way, one character at a time into a copy that from_chars
// reads: the yardstick that the program's ParseDecimal must match bit for bit.

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace hartmann::testing {
namespace reference {

inline bool EqualsIgnoringAsciiCase(std::u16string_view text, std::u16string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t ch = text[i];
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch - u'A' + u'a');
    char16_t expected = word[i];
    if (expected >= u'A' && expected <= u'Z')
      expected = static_cast<char16_t>(expected - u'A' + u'a');
    if (ch != expected) return false;
  }
  return true;
}

inline bool IsSkippedSpace(char16_t ch) {
  return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0xFEFF;
}

inline bool IsDigit(char16_t ch) {
  return ch >= u'0' && ch <= u'9';
}

inline std::int64_t AccumulateExponent(std::int64_t value, char16_t digit) {
  constexpr std::int64_t kBound = 1'000'000'000'000'000;
  if (value >= kBound) return kBound;
  return value * 10 + (digit - u'0');
}

}  // namespace reference

inline float ReferenceParseDecimal(std::u16string_view text) {
  using namespace reference;
  if (reference::EqualsIgnoringAsciiCase(text, u"+Infinity"))
    return std::numeric_limits<float>::infinity();
  if (reference::EqualsIgnoringAsciiCase(text, u"-Infinity"))
    return -std::numeric_limits<float>::infinity();
  if (reference::EqualsIgnoringAsciiCase(text, u"NaN")) return std::bit_cast<float>(0xFFC00000u);

  std::size_t i = 0;
  while (i < text.size() && IsSkippedSpace(text[i])) ++i;

  // The accepted span is copied as ASCII for from_chars, which takes no leading "+".
  std::string number;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    if (negative) number.push_back('-');
    ++i;
  }

  // The decimal exponent of the first non-zero digit tells overflow from underflow when the
  // value lies outside the float range: digits behind it before the point raise it, zeros
  // behind the point before it lower it.
  bool any_digit = false;
  bool seen_point = false;
  bool seen_nonzero = false;
  std::int64_t leading_exponent = 0;
  for (; i < text.size(); ++i) {
    const char16_t ch = text[i];
    if (IsDigit(ch)) {
      any_digit = true;
      if (!seen_nonzero && ch != u'0') {
        seen_nonzero = true;
        if (seen_point) --leading_exponent;
      } else if (seen_nonzero && !seen_point) {
        ++leading_exponent;
      } else if (!seen_nonzero && seen_point) {
        --leading_exponent;
      }
      number.push_back(static_cast<char>(ch));
    } else if (ch == u'.' && !seen_point) {
      seen_point = true;
      number.push_back('.');
    } else {
      break;
    }
  }
  if (!any_digit) return 0.0f;

  // An exponent counts only with at least one digit after its mark and optional sign.
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    std::size_t j = i + 1;
    bool exponent_negative = false;
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
      exponent_negative = text[j] == u'-';
      ++j;
    }
    if (j < text.size() && IsDigit(text[j])) {
      std::int64_t exponent = 0;
      for (; j < text.size() && IsDigit(text[j]); ++j)
        exponent = AccumulateExponent(exponent, text[j]);
      if (exponent_negative) exponent = -exponent;
      leading_exponent += exponent;
      number.push_back('e');
      number.append(std::to_string(exponent));
    }
  }

  float value = 0.0f;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                            std::chars_format::general);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value alone on overflow and on underflow to zero.
    const float magnitude = leading_exponent >= 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    value = negative ? -magnitude : magnitude;
  } else if (error != std::errc{}) {
    value = 0.0f;
  }
  return value;
}

}  // namespace hartmann::testing
