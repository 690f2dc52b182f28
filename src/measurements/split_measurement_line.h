#pragma once

#include <string>

namespace hartmann {

// Splits a line at its first comma into the x field before it and the n field after it.
// A line without a comma leaves both fields as the previous line left them; the result tells
// whether the line had one.
bool SplitMeasurementLine(const std::u16string& line, std::u16string& x_text,
                          std::u16string& n_text);

}  // namespace hartmann
