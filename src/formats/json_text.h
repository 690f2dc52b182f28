#pragma once

#include <string>
#include <string_view>

namespace hartmann {

// A JSON string literal of UTF-8 text: quotes, backslashes and control characters escaped,
// ill-formed UTF-8 replaced by U+FFFD.
std::string JsonString(std::string_view utf8);

// A CSV field (RFC 4180): quoted when it holds a comma, a quote, CR or LF, or begins or ends
// with a blank; a quote inside is doubled.
std::string CsvField(std::string_view utf8);

}  // namespace hartmann
