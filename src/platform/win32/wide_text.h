#pragma once

#include <string>
#include <string_view>

namespace hartmann::platform {

// wchar_t is one UTF-16 unit on Windows, so the program's text crosses to the system unit by
// unit, unpaired surrogates included.
std::wstring ToWideText(std::u16string_view text);
std::u16string FromWideText(std::wstring_view text);

}  // namespace hartmann::platform
