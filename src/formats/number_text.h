#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hartmann {

// The shortest text that reads back to the same float (double); "null" when not finite.
// Both are JSON numbers: an exponent is written as e-05, e+20.
std::string ShortestFloat(float value);
std::string ShortestDouble(double value);

// A double to that many significant digits, for people ("2.8e-06", "64.17").
std::string SignificantDigits(double value, int digits);

// A number with a fixed count of decimals.
std::string FixedDecimals(double value, int decimals);

// A line of the long lists of residuals, written in place without strings of its own: each
// Put... writes at the end and moves it on. 256 characters hold every line of those lists.
struct LineBuffer {
  char text[256];
  char* end = text;
};

void PutText(LineBuffer& line, std::string_view text);
// An integer, the shortest texts of a float and a double (null when not finite, as in JSON).
void PutInteger(LineBuffer& line, std::int64_t value);
void PutShortestFloat(LineBuffer& line, float value);
void PutShortestDouble(LineBuffer& line, double value);
// For people: right-aligned within width characters; NaN and infinities by name.
void PutAlignedFloat(LineBuffer& line, float value, std::size_t width);
void PutAlignedShortest(LineBuffer& line, double value, std::size_t width);
void PutAlignedSignificant(LineBuffer& line, double value, int digits, std::size_t width);
void PutAlignedInteger(LineBuffer& line, std::int64_t value, std::size_t width);
inline std::string_view Text(const LineBuffer& line) {
  return {line.text, static_cast<std::size_t>(line.end - line.text)};
}

}  // namespace hartmann
