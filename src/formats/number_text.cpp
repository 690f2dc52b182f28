/*
 * Formats numbers with std::to_chars, which ignores the locale, so the decimal point is a full
 * stop everywhere. One group of functions returns strings; the Put... group appends to a
 * LineBuffer and moves its end. Values that are not finite are caught before to_chars: the
 * unaligned shortest forms write null, the forms for people write a name.
 */
#include "formats/number_text.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

namespace hartmann {
namespace {

template <typename Real, typename... Format>
std::string ToChars(Real value, Format... format) {
  // Room for the largest double in fixed notation: 309 digits, a sign, a point and up to 89
  // decimals.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, format...);
  // to_chars writes no terminating zero, so the length comes from result.ptr.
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
  // The general format drops trailing zeros: 2.50 to three digits reads "2.5".
  return ToChars(value, std::chars_format::general, digits);
}

namespace {

// Moves the text that starts at from right by the padding that width asks for.
void Align(LineBuffer& line, char* from, std::size_t width) {
  // Everything from from to the end is moved, so this runs right after a single field was written.
  // "1.5" in width 6 moves by 3; a text that is too long stays uncut.
  const auto size = static_cast<std::size_t>(line.end - from);
  if (size >= width) return;
  const std::size_t pad = width - size;
  // Source and target overlap when the padding is shorter than the text, which memcpy does not
  // allow.
  std::memmove(from + pad, from, size);
  std::memset(from, ' ', pad);
  line.end += pad;
}

void PutName(LineBuffer& line, double value) {
  // For NaN and infinities only: a finite number at or below zero would also come out as
  // -Infinity.
  PutText(line, std::isnan(value) ? "NaN" : value > 0 ? "+Infinity" : "-Infinity");
}

char* Limit(LineBuffer& line) {
  return line.text + sizeof line.text;
}

}  // namespace

void PutText(LineBuffer& line, std::string_view text) {
  // No limit is checked here, unlike the to_chars calls that get Limit: the caller keeps the line
  // within its 256 characters.
  std::memcpy(line.end, text.data(), text.size());
  line.end += text.size();
}

void PutInteger(LineBuffer& line, std::int64_t value) {
  line.end = std::to_chars(line.end, Limit(line), value).ptr;
}

void PutShortestFloat(LineBuffer& line, float value) {
  if (!std::isfinite(value)) return PutText(line, "null");
  line.end = std::to_chars(line.end, Limit(line), value).ptr;
}

void PutShortestDouble(LineBuffer& line, double value) {
  if (!std::isfinite(value)) return PutText(line, "null");
  line.end = std::to_chars(line.end, Limit(line), value).ptr;
}

namespace {

// The shortest text of a float or a double, right-aligned; NaN and infinities by name.
template <typename Real>
void PutAlignedShortestOf(LineBuffer& line, Real value, std::size_t width) {
  // Remembered before writing, because line.end moves on and Align needs the start of the field.
  char* const from = line.end;
  if (std::isfinite(value)) {
    line.end = std::to_chars(line.end, Limit(line), value).ptr;
  } else {
    PutName(line, value);
  }
  Align(line, from, width);
}

}  // namespace

void PutAlignedFloat(LineBuffer& line, float value, std::size_t width) {
  PutAlignedShortestOf(line, value, width);
}

void PutAlignedShortest(LineBuffer& line, double value, std::size_t width) {
  PutAlignedShortestOf(line, value, width);
}

void PutAlignedSignificant(LineBuffer& line, double value, int digits, std::size_t width) {
  char* const from = line.end;
  if (std::isfinite(value)) {
    line.end = std::to_chars(line.end, Limit(line), value, std::chars_format::general, digits).ptr;
  } else {
    PutName(line, value);
  }
  Align(line, from, width);
}

void PutAlignedInteger(LineBuffer& line, std::int64_t value, std::size_t width) {
  char* const from = line.end;
  PutInteger(line, value);
  Align(line, from, width);
}

std::string FixedDecimals(double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Infinity" : "-Infinity";
  // Fixed notation keeps trailing zeros, so 2.5 with three decimals reads "2.500" and columns line
  // up at the point.
  return ToChars(value, std::chars_format::fixed, decimals);
}

}  // namespace hartmann
