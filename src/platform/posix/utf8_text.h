#pragma once

#include <string>
#include <string_view>

namespace hartmann::platform {

// Converts between the program's UTF-16 text and the bytes of the terminal and the file
// system. A byte that is not part of valid UTF-8 travels as the lone surrogate U+DC00 plus
// the byte, so that any file name survives the way there and back.
std::u16string FromSystemText(std::string_view bytes);
std::string ToSystemText(std::u16string_view text);

}  // namespace hartmann::platform
