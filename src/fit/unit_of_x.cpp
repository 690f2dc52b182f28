#include "fit/unit_of_x.h"

namespace hartmann {

UnitOfX FindUnitOfX(UnitChoice choice, const DataSummary& data, bool has_pairs) {
  if (choice != UnitChoice::kGuess) {
    UnitOfX given;
    given.unit = choice == UnitChoice::kNanometre ? XUnit::kNanometre : XUnit::kMicrometre;
    // Contradicted when the range of x and the unit's range of wavelengths do not meet.
    const double low = given.unit == XUnit::kNanometre ? 180.0 : 0.18;
    const double high = given.unit == XUnit::kNanometre ? 3000.0 : 3.0;
    if (has_pairs && (data.x_max < low || data.x_min > high)) {
      given.contradicted = true;
      given.likely = FindUnitOfX(UnitChoice::kGuess, data, has_pairs).unit;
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
  return unit == XUnit::kMicrometre ? line.micrometres : line.nanometres;
}

std::string_view UnitText(XUnit unit) {
  switch (unit) {
    case XUnit::kNanometre:
      return "nm";
    case XUnit::kMicrometre:
      return "µm";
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
    case XUnit::kUnknown:
      break;
  }
  return "";
}

}  // namespace hartmann
