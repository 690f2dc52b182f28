#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace hartmann {

// A spectral line by which optical glass is characterised, with its standard wavelength.
struct FraunhoferLine {
  std::string_view letter;  // "i", "h", "g", "F'", "F", "e", "d", "D", "C'", "C", "r", "s", "t"
  double nanometres;
  double micrometres;
  std::string_view written;  // the wavelength in nm as the catalogues write it
  std::string_view source;   // the element whose line it is: "Hg", "H", "He", ...
};

// The thirteen lines, from the shortest wavelength to the longest.
std::span<const FraunhoferLine> FraunhoferLines();

// The line of that letter (case matters: F and f are not the same), if there is one.
std::optional<FraunhoferLine> FindFraunhoferLine(std::string_view letter);

}  // namespace hartmann
