#pragma once

#include <string_view>

#include "report/data_summary.h"
#include "report/report_options.h"

namespace hartmann {

enum class XUnit { kUnknown, kNanometre, kMicrometre };

struct UnitOfX {
  XUnit unit = XUnit::kUnknown;
  bool guessed = false;  // taken from the data, not from --unit
};

// --unit when given; otherwise nm when every x lies within [180, 3000], um when every x lies
// within [0.18, 3], and unknown else (a NaN x too).
UnitOfX FindUnitOfX(UnitChoice choice, const DataSummary& data, bool has_pairs);

// A wavelength given in nm, in the unit of x: nm / 1000 for um.
double FromNanometres(double nanometres, XUnit unit);

// "nm", "µm" (text) and "nm", "um" (JSON, CSV).
std::string_view UnitText(XUnit unit);
std::string_view UnitKey(XUnit unit);

}  // namespace hartmann
