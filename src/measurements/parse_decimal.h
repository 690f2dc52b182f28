#pragma once

#include <string_view>

namespace hartmann {

// Reads the number at the start of a field: the whole texts "+Infinity", "-Infinity" and
// "NaN" (any letter case) by name, otherwise a decimal number after leading white space,
// correctly rounded to a float. A field without a number gives 0.
float ParseDecimal(std::u16string_view text);

// The same for a field whose bytes are all below 0x80, each byte one character: it gives what
// ParseDecimal gives for the text of those characters.
float ParseAsciiDecimal(std::string_view text);

}  // namespace hartmann
