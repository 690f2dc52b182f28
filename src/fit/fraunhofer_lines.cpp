#include "fit/fraunhofer_lines.h"

#include <array>

namespace hartmann {
namespace {

// The wavelengths of the glass makers' catalogues (docs/report.md names the sources), in nm
// and in um, each written as a decimal literal so that both are the nearest doubles.
constexpr std::array<FraunhoferLine, 13> kLines{{
    {"i", 365.0146, 0.3650146, "365.0146", "Hg"},
    {"h", 404.6561, 0.4046561, "404.6561", "Hg"},
    {"g", 435.8343, 0.4358343, "435.8343", "Hg"},
    {"F'", 479.9914, 0.4799914, "479.9914", "Cd"},
    {"F", 486.1327, 0.4861327, "486.1327", "H"},
    {"e", 546.0740, 0.546074, "546.0740", "Hg"},
    {"d", 587.5618, 0.5875618, "587.5618", "He"},
    {"D", 589.2938, 0.5892938, "589.2938", "Na"},
    {"C'", 643.8469, 0.6438469, "643.8469", "Cd"},
    {"C", 656.2725, 0.6562725, "656.2725", "H"},
    {"r", 706.5188, 0.7065188, "706.5188", "He"},
    {"s", 852.11, 0.85211, "852.11", "Cs"},
    {"t", 1013.98, 1.01398, "1013.98", "Hg"},
}};

}  // namespace

std::span<const FraunhoferLine> FraunhoferLines() {
  return kLines;
}

std::optional<FraunhoferLine> FindFraunhoferLine(std::string_view letter) {
  for (const FraunhoferLine& line : kLines) {
    if (line.letter == letter) return line;
  }
  return std::nullopt;
}

}  // namespace hartmann
