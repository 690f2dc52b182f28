#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hartmann {

// "1 Zeile", "2 Zeilen": a count and its noun in the singular or the plural, as every German
// text of the program counts.
inline std::string Counted(std::int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace hartmann
