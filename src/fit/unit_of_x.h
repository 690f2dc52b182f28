#pragma once

#include <string>
#include <string_view>

#include "fit/data_summary.h"
#include "fit/fraunhofer_lines.h"
#include "fit/report_options.h"

namespace hartmann {

enum class XUnit { kUnknown, kNanometre, kMicrometre, kAngstrom };

struct UnitOfX {
  XUnit unit = XUnit::kUnknown;
  bool guessed = false;       // taken from the data, not from --unit
  bool from_heading = false;  // named in the heading of the x column
  // --unit given, but no x lies where that unit's wavelengths of glass data lie; the unit the
  // data look like instead (unknown: neither).
  bool contradicted = false;
  XUnit likely = XUnit::kUnknown;
};

// --unit when given; otherwise nm when every x lies within [180, 3000], um when every x lies
// within [0.18, 3], and unknown else (a NaN x too).
UnitOfX FindUnitOfX(UnitChoice choice, const DataSummary& data, bool has_pairs);

// The wavelength of a line in the unit of x.
double LineInUnit(const FraunhoferLine& line, XUnit unit);

// The wavelength of a line in Å as the catalogues' nm would be written in Å: "5875.618".
std::string LineInAngstromText(const FraunhoferLine& line);

// The range of wavelengths of glass data in a unit ([180, 3000] nm), as the report says it
// ("180 und 3000"); x times this is the wavelength in µm (0.001 for nm).
double LowestWavelength(XUnit unit);
double HighestWavelength(XUnit unit);
std::string_view WavelengthRangeText(XUnit unit);
double MicrometresPerUnit(XUnit unit);

// "nm", "µm" (text) and "nm", "um" (JSON, CSV).
std::string_view UnitText(XUnit unit);
std::string_view UnitKey(XUnit unit);

}  // namespace hartmann
