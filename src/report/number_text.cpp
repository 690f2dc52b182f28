#include "report/number_text.h"

#include <charconv>
#include <cmath>

namespace hartmann {
namespace {

template <typename Real, typename... Format>
std::string ToChars(Real value, Format... format) {
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, format...);
  return std::string(text, result.ptr);
}

}  // namespace

std::string ShortestFloat(float value) {
  if (!std::isfinite(value)) return "null";
  return ToChars(value);
}

std::string ShortestDouble(double value) {
  if (!std::isfinite(value)) return "null";
  return ToChars(value);
}

std::string SignificantDigits(double value, int digits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Infinity" : "-Infinity";
  return ToChars(value, std::chars_format::general, digits);
}

std::string FixedDecimals(double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Infinity" : "-Infinity";
  return ToChars(value, std::chars_format::fixed, decimals);
}

}  // namespace hartmann
