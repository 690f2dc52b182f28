#include "fit/unit_of_x.h"

namespace hartmann {

UnitOfX FindUnitOfX(UnitChoice choice, const DataSummary& data, bool has_pairs) {
  if (choice == UnitChoice::kNanometre) return {XUnit::kNanometre, false};
  if (choice == UnitChoice::kMicrometre) return {XUnit::kMicrometre, false};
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
