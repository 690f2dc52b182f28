#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace hartmann::accelerated {

// The powers of ten that a double holds exactly.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The float nearest to mantissa * 10^power, for mantissa <= 2^53 and -22 <= power <= 22. The
// mantissa and the power of ten are exact doubles, so the one multiplication or division gives
// the value correctly rounded to a double. Rounding that double to a float gives the float
// nearest to the value unless the double lies exactly halfway between two floats (the value may
// then lie on either side): false for that case and outside the domain, the number scan must
// decide them. The values lie between 1e-22 and 2^53 * 1e22 < 1e38, where every float is
// normal.
inline bool DecimalDigitsToFloat(std::uint64_t mantissa, int power, bool negative, float& value) {
  if (mantissa > (std::uint64_t{1} << 53) || power < -22 || power > 22) return false;
  // Below 2^53 the signed conversion gives the same double, and it is one instruction.
  const double exact = static_cast<double>(static_cast<std::int64_t>(mantissa));
  const double magnitude =
      power < 0 ? exact / kExactPowersOfTen[-power] : exact * kExactPowersOfTen[power];
  // The 29 bits of the double below a float's last place; 0x10000000 is a midpoint.
  if (mantissa != 0 && (std::bit_cast<std::uint64_t>(magnitude) & 0x1FFFFFFF) == 0x10000000) {
    return false;
  }
  const float single = static_cast<float>(magnitude);
  value = negative ? -single : single;
  return true;
}

}  // namespace hartmann::accelerated
