#pragma once

#include <string_view>

namespace hartmann {

// Reads the number at the start of a field: the whole texts "+Infinity", "-Infinity" and
// "NaN" (any letter case) by name, otherwise a decimal number after leading blanks, correctly
// rounded to a float. A field without a number gives 0.
float ParseDecimal(std::string_view text);

// The same reading, and what the field held besides its value, for the notes of the load.
template <typename Real>
struct DecimalFieldOf {
  Real value = 0;
  bool named = false;         // +Infinity, -Infinity or NaN by name
  bool number = false;        // a number was read (by name or as digits)
  bool text_after = false;    // more than blanks follow the number
  bool out_of_range = false;  // beyond the range of Real: infinity, or non-zero digits read as 0
};
using DecimalField = DecimalFieldOf<float>;
DecimalField ScanDecimal(std::string_view text);

// The same grammar read to the nearest double, for the report's strict reading; out of range
// means beyond the double range.
using DecimalFieldDouble = DecimalFieldOf<double>;
DecimalFieldDouble ScanDecimalDouble(std::string_view text);

}  // namespace hartmann
