#pragma once

#include <string_view>

namespace hartmann {

// Splits a line at its first comma into the x field before it and the n field after it.
// A line without a comma leaves both fields as they were; the result tells whether the line
// had one.
bool SplitMeasurementLine(std::string_view line, std::string_view& x_text,
                          std::string_view& n_text);

}  // namespace hartmann
