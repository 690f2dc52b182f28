#pragma once

#include <string>
#include <string_view>

namespace hartmann {

// Decodes UTF-8 to UTF-16. Each maximal ill-formed subpart (a byte that cannot start a
// sequence, or a sequence cut short) becomes one U+FFFD.
void DecodeUtf8(std::string_view bytes, std::u16string& text);

}  // namespace hartmann
