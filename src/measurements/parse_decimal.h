#pragma once

#include <string_view>

namespace hartmann {

// Reads the number at the start of a field: the whole texts "+Infinity", "-Infinity" and
// "NaN" (any letter case) by name, otherwise a decimal number after leading blanks, correctly
// rounded to a float. A field without a number gives 0.
float ParseDecimal(std::string_view text);

}  // namespace hartmann
