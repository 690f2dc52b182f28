#pragma once

#include <string>

namespace hartmann {

// Writes a value with a fixed number of decimals (0 to 512) and a full stop, without
// exponent or grouping; infinities and NaN by name, a zero of either sign without sign.
std::u16string FormatDecimal(float value, int decimals);

}  // namespace hartmann
