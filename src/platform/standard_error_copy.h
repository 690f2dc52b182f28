#pragma once

#include <string_view>

namespace hartmann::platform {

// The back ends' WriteStandardError hands each text here as well, for CopyStandardErrorTo.
void KeepStandardErrorCopy(std::string_view bytes);

}  // namespace hartmann::platform
