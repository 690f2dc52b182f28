#pragma once

#include <string>
#include <string_view>

namespace hartmann::platform {

// Creates the file, or empties an existing one, and writes the bytes to it. False when that
// fails, with the reason: the program's words for the common ones (file_error_words.h), the
// system's for the rest.
bool WriteWholeFile(const std::u16string& path, std::string_view bytes, std::u16string& reason);

}  // namespace hartmann::platform
