#include "fit/unit_of_x.h"

#include <cstdlib>

namespace hartmann {

UnitOfX FindUnitOfX(UnitChoice choice, const DataSummary& data, bool has_pairs) {
  if (choice != UnitChoice::kGuess) {
    UnitOfX given;
    given.unit = choice == UnitChoice::kNanometre    ? XUnit::kNanometre
                 : choice == UnitChoice::kMicrometre ? XUnit::kMicrometre
                                                     : XUnit::kAngstrom;
    // Contradicted when the range of x and the unit's range of wavelengths do not meet.
    const double low = LowestWavelength(given.unit);
    const double high = HighestWavelength(given.unit);
    if (has_pairs && (data.x_max < low || data.x_min > high)) {
      given.contradicted = true;
      given.likely = FindUnitOfX(UnitChoice::kGuess, data, has_pairs).unit;
      // Å is never guessed, but named where the data fit it and no other unit.
      if (given.likely == XUnit::kUnknown && given.unit != XUnit::kAngstrom && !data.x_has_nan &&
          data.x_min >= LowestWavelength(XUnit::kAngstrom) &&
          data.x_max <= HighestWavelength(XUnit::kAngstrom)) {
        given.likely = XUnit::kAngstrom;
      }
    }
    return given;
  }
  UnitOfX unit{XUnit::kUnknown, true};
  if (!has_pairs || data.x_has_nan) return unit;
  const double low = data.x_min;
  const double high = data.x_max;
  if (low >= 180.0 && high <= 3000.0) {
    unit.unit = XUnit::kNanometre;
  } else if (low >= 0.18 && high <= 3.0) {
    unit.unit = XUnit::kMicrometre;
  }
  return unit;
}

double LineInUnit(const FraunhoferLine& line, XUnit unit) {
  if (unit == XUnit::kAngstrom) return std::strtod(LineInAngstromText(line).c_str(), nullptr);
  return unit == XUnit::kMicrometre ? line.micrometres : line.nanometres;
}

std::string LineInAngstromText(const FraunhoferLine& line) {
  // The decimal point one place on, so that the Å are the nearest double to the catalogues'
  // digits rather than to ten times the nm's double.
  const std::string_view written = line.written;
  const std::size_t point = written.find('.');
  if (point == std::string_view::npos) return std::string(written) + "0";
  std::string text(written.substr(0, point));
  text += written[point + 1];
  if (point + 2 < written.size()) {
    text += '.';
    text += written.substr(point + 2);
  }
  return text;
}

double LowestWavelength(XUnit unit) {
  return unit == XUnit::kMicrometre ? 0.18 : (unit == XUnit::kAngstrom ? 1800.0 : 180.0);
}

double HighestWavelength(XUnit unit) {
  return unit == XUnit::kMicrometre ? 3.0 : (unit == XUnit::kAngstrom ? 30000.0 : 3000.0);
}

std::string_view WavelengthRangeText(XUnit unit) {
  return unit == XUnit::kMicrometre
             ? "0.18 und 3"
             : (unit == XUnit::kAngstrom ? "1800 und 30000" : "180 und 3000");
}

double MicrometresPerUnit(XUnit unit) {
  return unit == XUnit::kNanometre ? 0.001 : (unit == XUnit::kAngstrom ? 0.0001 : 1.0);
}

std::string_view UnitText(XUnit unit) {
  switch (unit) {
    case XUnit::kNanometre:
      return "nm";
    case XUnit::kMicrometre:
      return "µm";
    case XUnit::kAngstrom:
      return "Å";
    case XUnit::kUnknown:
      break;
  }
  return "";
}

std::string_view UnitKey(XUnit unit) {
  switch (unit) {
    case XUnit::kNanometre:
      return "nm";
    case XUnit::kMicrometre:
      return "um";
    case XUnit::kAngstrom:
      return "A";
    case XUnit::kUnknown:
      break;
  }
  return "";
}

}  // namespace hartmann
