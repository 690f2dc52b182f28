#include "measurements/split_measurement_line.h"

namespace hartmann {

bool SplitMeasurementLine(const std::u16string& line, std::u16string& x_text,
                          std::u16string& n_text) {
  const std::size_t comma = line.find(u',');
  if (comma == std::u16string::npos) return false;
  x_text.assign(line, 0, comma);
  n_text.assign(line, comma + 1, std::u16string::npos);
  return true;
}

}  // namespace hartmann
