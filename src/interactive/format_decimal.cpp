#include "interactive/format_decimal.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace hartmann {

std::u16string FormatDecimal(float value, int decimals) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  if (bits == 0x7F800000u) return u"+Infinity";
  if (bits == 0xFF800000u) return u"-Infinity";
  if (std::isnan(value)) return u"NaN";
  if (value == 0.0f) value = 0.0f;  // a negative zero prints without its sign

  decimals = std::clamp(decimals, 0, 512);
  // A float has at most 39 integer digits; sign, point and decimals come on top.
  char digits[48 + 512];
  const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                                    std::chars_format::fixed, decimals);
  return std::u16string(digits, result.ptr);
}

}  // namespace hartmann
