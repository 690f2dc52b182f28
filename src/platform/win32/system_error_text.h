#pragma once

#include <string>

namespace hartmann::platform {

// The system's own text for an error code of GetLastError, without its trailing line end.
std::u16string SystemErrorText(unsigned long error);

}  // namespace hartmann::platform
