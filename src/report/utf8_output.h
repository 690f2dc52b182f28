#pragma once

#include <string>
#include <string_view>

namespace hartmann {

// The program's UTF-16 text as UTF-8 for the report; an unpaired surrogate (a file name byte
// that was not UTF-8) becomes U+FFFD, so the output is always valid UTF-8.
std::string ToUtf8(std::u16string_view text);

// The bytes with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view bytes);

}  // namespace hartmann
