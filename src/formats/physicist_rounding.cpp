#include "formats/physicist_rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace hartmann {
namespace {

// The exact decimal digits of a finite value: |value| = 0.d1 d2 d3 ... * 10^point.
struct ExactDecimal {
  bool negative = false;
  std::string digits;  // without trailing zeros; "0" for zero
  int point = 0;
};

// At least as many significant digits as the exact decimal expansion of a finite value has.
// The value is m · 2^e with an integer m below 2^53: for e ≥ 0 an integer below 2^(53 + e),
// of at most 17 + 0.302 e digits; for e < 0 the integer m · 5^-e shifted by -e decimal places,
// of at most 17 + 0.699 (-e) digits. Digits asked beyond the expansion are zeros; no double
// needs more than 767, and most need about fifty, which is what makes the numbers of a report
// quick to write.
int ExactDigitsBound(double value) {
  int exponent = 0;
  std::frexp(value, &exponent);  // |value| = f · 2^exponent with 0.5 ≤ f < 1
  const int e = exponent - 53;
  const int bound = e >= 0 ? 17 + (e * 30103 + 99999) / 100000 : 17 + (-e * 69898 + 99999) / 100000;
  return std::min(bound, 800);
}

ExactDecimal Decompose(double value) {
  char text[900];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                                    ExactDigitsBound(value) - 1);
  std::string_view s(text, static_cast<std::size_t>(result.ptr - text));
  ExactDecimal d;
  if (s.front() == '-') {
    d.negative = true;
    s.remove_prefix(1);
  }
  const std::size_t e = s.find('e');
  d.digits.assign(1, s[0]);
  d.digits.append(s.substr(2, e - 2));
  const char* exponent_text = s.data() + e + 1;
  if (*exponent_text == '+') ++exponent_text;
  int exponent = 0;
  std::from_chars(exponent_text, s.data() + s.size(), exponent);
  d.point = exponent + 1;
  d.digits.resize(std::max<std::size_t>(1, d.digits.find_last_not_of('0') + 1));
  return d;
}

// |value| / 10^place rounded to an integer (to nearest, ties to even), as digits without
// leading zeros; "0" for zero.
std::string RoundedUnits(const ExactDecimal& d, int place) {
  const long keep = static_cast<long>(d.point) - place;  // digits at or above the place
  const auto size = static_cast<long>(d.digits.size());
  std::string units;
  bool up = false;
  if (keep < 0 || d.digits == "0") {
    units = "0";  // below half a unit
  } else if (keep == 0) {
    units = "0";
    up = d.digits[0] > '5' || (d.digits[0] == '5' && size > 1);
  } else {
    for (long k = 0; k < keep; ++k) {
      units.push_back(k < size ? d.digits[static_cast<std::size_t>(k)] : '0');
    }
    if (keep < size) {
      const char next = d.digits[static_cast<std::size_t>(keep)];
      const bool beyond = size > keep + 1;  // nonzero digits follow (none trail)
      up = next > '5' || (next == '5' && (beyond || (units.back() - '0') % 2 == 1));
    }
  }
  if (up) {
    std::size_t k = units.size();
    while (k > 0 && units[k - 1] == '9') units[--k] = '0';
    if (k == 0) {
      units.insert(units.begin(), '1');
    } else {
      ++units[k - 1];
    }
  }
  const std::size_t first = units.find_first_not_of('0');
  return first == std::string::npos ? "0" : units.substr(first);
}

std::string WriteUnits(bool negative, std::string units, int place) {
  const bool zero = units == "0";
  std::string text;
  if (place >= 0) {
    text = zero ? units : units + std::string(static_cast<std::size_t>(place), '0');
  } else {
    const auto decimals = static_cast<std::size_t>(-place);
    if (units.size() <= decimals) units.insert(0, decimals + 1 - units.size(), '0');
    text = units.substr(0, units.size() - decimals) + "." + units.substr(units.size() - decimals);
  }
  return negative && !zero ? "-" + text : text;
}

}  // namespace

std::string RoundToDecimalPlace(double value, int place) {
  const ExactDecimal d = Decompose(value);
  return WriteUnits(d.negative, RoundedUnits(d, place), place);
}

std::optional<std::string> FormatWithError(double value, double error) {
  if (!std::isfinite(value) || !std::isfinite(error) || !(error > 0.0)) return std::nullopt;
  const ExactDecimal e = Decompose(error);
  // The place of the error's second significant digit; one higher when it rounds up to 100.
  int place = e.point - 2;
  std::string units = RoundedUnits(e, place);
  if (units.size() > 2) units = RoundedUnits(e, ++place);
  return RoundToDecimalPlace(value, place) + " ± " + WriteUnits(false, units, place);
}

}  // namespace hartmann
