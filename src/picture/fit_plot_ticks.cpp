#include "picture/fit_plot_ticks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace hartmann::plot {
namespace {

// A positive value as m × 10^exponent, 1 <= m < 10, with m to four digits. Taken from
// std::to_chars, which writes the same digits on every system (log10 need not).
struct Decimal {
  double mantissa = 1.0;
  int exponent = 0;
};

Decimal Decompose(double value) {
  char buffer[64];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 3);
  const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t e = text.find('e');
  Decimal decimal;
  std::from_chars(text.data(), text.data() + e, decimal.mantissa);
  std::size_t digits = e + 1;
  if (text[digits] == '+') ++digits;
  std::from_chars(text.data() + digits, text.data() + text.size(), decimal.exponent);
  return decimal;
}

// m × 10^exponent, correctly rounded (from its decimal text, not from pow).
double DecimalValue(int m, int exponent) {
  const std::string text = std::to_string(m) + "e" + std::to_string(exponent);
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::string FixedLabel(double value, int decimals) {
  char buffer[400];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                     std::chars_format::fixed, std::clamp(decimals, 0, 17));
  if (written.ec != std::errc()) return "?";
  std::string label;
  for (const char* p = buffer; p < written.ptr; ++p) {
    if (*p == '-') {
      label += "\u2212";
    } else {
      label.push_back(*p);
    }
  }
  return label;
}

}  // namespace

AxisRange PadRange(double lo, double hi, double fraction) {
  if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo) return {};
  const double span = hi - lo;
  if (span == 0.0) {
    const double half = lo != 0.0 ? std::fabs(lo) * 0.05 : 1.0;
    return {lo - half, hi + half};
  }
  const AxisRange padded{lo - span * fraction, hi + span * fraction};
  if (!std::isfinite(padded.lo) || !std::isfinite(padded.hi)) return {lo, hi};
  return padded;
}

AxisTicks MakeNiceTicks(AxisRange range, int target) {
  AxisTicks ticks;
  const double span = range.hi - range.lo;
  if (!(span > 0.0) || !std::isfinite(span) || target < 1) return ticks;
  const Decimal raw = Decompose(span / target);
  int m = 1;
  int k = raw.exponent;
  // The nearest of 1, 2, 5 and 10 (on a log scale), so that the count stays near the target.
  if (raw.mantissa < 1.5) {
    m = 1;
  } else if (raw.mantissa < 3.0) {
    m = 2;
  } else if (raw.mantissa < 7.0) {
    m = 5;
  } else {
    ++k;
  }
  const double step = DecimalValue(m, k);
  if (!(step > 0.0) || !std::isfinite(step)) return ticks;
  const double first = std::ceil(range.lo / step);
  const double last = std::floor(range.hi / step);
  // Beyond 2^53 multiples of the step are no longer whole numbers apart.
  if (!(first <= last) || std::fabs(first) > 9.0e15 || std::fabs(last) > 9.0e15 ||
      last - first > 10.0 * target) {
    return ticks;
  }
  double largest = 0.0;
  for (auto i = static_cast<std::int64_t>(first); i <= static_cast<std::int64_t>(last); ++i) {
    ticks.values.push_back(static_cast<double>(i) * step);
    largest = std::max(largest, std::fabs(ticks.values.back()));
  }
  int decimals = std::max(0, -k);
  double divisor = 1.0;
  if (largest >= 1.0e5 || (largest > 0.0 && largest < 1.0e-3)) {
    ticks.power = Decompose(largest).exponent;
    divisor = DecimalValue(1, ticks.power);
    decimals = std::max(0, ticks.power - k);
  }
  if (largest == 0.0) decimals = 0;  // a lone tick at zero
  for (double value : ticks.values) ticks.labels.push_back(FixedLabel(value / divisor, decimals));
  return ticks;
}

std::string PowerOfTenText(int power) {
  static constexpr const char* kSuperscripts[] = {"\u2070", "\u00B9", "\u00B2", "\u00B3", "\u2074",
                                                  "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  std::string text = "\u00D710";
  if (power < 0) text += "\u207B";
  for (char digit : std::to_string(std::abs(power))) text += kSuperscripts[digit - '0'];
  return text;
}

}  // namespace hartmann::plot
