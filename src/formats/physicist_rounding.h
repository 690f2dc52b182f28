#pragma once

#include <optional>
#include <string>

namespace hartmann {

// A value with its error as a physicist writes them: the error rounded to two significant
// digits, the value rounded to the same decimal place, both to nearest (an exact tie to the
// even digit), "1.498968 ± 0.000028". Only for a finite value and a finite error above 0.
std::optional<std::string> FormatWithError(double value, double error);

// The exact value rounded to a multiple of 10^place (place < 0: -place decimals), to nearest
// with ties to even, written without exponent; a result of zero has no sign.
std::string RoundToDecimalPlace(double value, int place);

}  // namespace hartmann
