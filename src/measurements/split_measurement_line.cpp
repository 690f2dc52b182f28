#include "measurements/split_measurement_line.h"

namespace hartmann {

// The comma byte is the comma of the line's text: no ill-formed UTF-8 sequence swallows an
// ASCII byte.
bool SplitMeasurementLine(std::string_view line, std::string_view& x_text,
                          std::string_view& n_text) {
  const std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) return false;
  x_text = line.substr(0, comma);
  n_text = line.substr(comma + 1);
  return true;
}

}  // namespace hartmann
