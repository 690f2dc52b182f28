#pragma once

#include <string>

namespace hartmann {

// The shortest text that reads back to the same float (double); "null" when not finite.
// Both are JSON numbers: an exponent is written as e-05, e+20.
std::string ShortestFloat(float value);
std::string ShortestDouble(double value);

// A double to that many significant digits, for people ("2.8e-06", "64.17").
std::string SignificantDigits(double value, int digits);

// A number with a fixed count of decimals.
std::string FixedDecimals(double value, int decimals);

}  // namespace hartmann
