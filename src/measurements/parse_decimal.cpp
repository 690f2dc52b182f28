#include "measurements/parse_decimal.h"

#include <fast_float/fast_float.h>

#include <bit>
#include <cstddef>
#include <limits>

namespace hartmann {
namespace {

bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch; };
    if (lower(text[i]) != lower(word[i])) return false;
  }
  return true;
}

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// Tab, line feed, vertical tab, form feed, carriage return, space, and the byte-order mark
// EF BB BF that a UTF-8 file may carry in front of its first line.
std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  for (;;) {
    if (i < text.size() && ((text[i] >= 0x09 && text[i] <= 0x0D) || text[i] == ' ')) {
      ++i;
    } else if (text.substr(i, 3) == "\xEF\xBB\xBF") {
      i += 3;
    } else {
      return i;
    }
  }
}

// One grammar for both widths: the names, the blanks, the sign, and the digits by fast_float,
// which rounds to the nearest value of the width asked for.
template <typename Real>
DecimalFieldOf<Real> ScanDecimalAs(std::string_view text) {
  DecimalFieldOf<Real> field;
  field.named = field.number = true;
  if (EqualsIgnoringAsciiCase(text, "+Infinity")) {
    field.value = std::numeric_limits<Real>::infinity();
  } else if (EqualsIgnoringAsciiCase(text, "-Infinity")) {
    field.value = -std::numeric_limits<Real>::infinity();
  } else if (EqualsIgnoringAsciiCase(text, "NaN")) {
    // The quiet NaN with the sign bit set, as x86 makes it; the double is the float widened.
    if constexpr (sizeof(Real) == sizeof(float)) {
      field.value = std::bit_cast<float>(0xFFC00000u);
    } else {
      field.value = std::bit_cast<double>(0xFFF8000000000000u);
    }
  } else {
    field.named = false;
  }
  if (field.named) return field;

  std::size_t i = SkipBlanks(text, 0);
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // A number starts with a digit, or a point before one (fast_float would also read "inf"
  // and "nan"). Without one the field reads +0, whatever its sign.
  const std::string_view rest = text.substr(i);
  field.number = !rest.empty() &&
                 (IsDigit(rest[0]) || (rest.size() > 1 && rest[0] == '.' && IsDigit(rest[1])));
  if (!field.number) return field;
  // Digits with at most one point, then an exponent if its mark has digits behind it;
  // correctly rounded, infinity beyond the range of the width and 0 below it.
  Real magnitude = 0;
  const char* const end =
      fast_float::from_chars(rest.data(), rest.data() + rest.size(), magnitude).ptr;
  const std::string_view number = rest.substr(0, static_cast<std::size_t>(end - rest.data()));
  field.value = negative ? -magnitude : magnitude;
  field.text_after = SkipBlanks(text, i + number.size()) < text.size();
  field.out_of_range =
      magnitude == std::numeric_limits<Real>::infinity() ||
      (magnitude == 0 && number.substr(0, number.find_first_of("eE")).find_first_of("123456789") !=
                             std::string_view::npos);
  return field;
}

}  // namespace

float ParseDecimal(std::string_view text) {
  return ScanDecimal(text).value;
}

DecimalField ScanDecimal(std::string_view text) {
  return ScanDecimalAs<float>(text);
}

DecimalFieldDouble ScanDecimalDouble(std::string_view text) {
  return ScanDecimalAs<double>(text);
}

}  // namespace hartmann
