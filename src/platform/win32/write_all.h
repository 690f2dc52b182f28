#pragma once

#include <cstddef>

#include "platform/win32/windows_api.h"

namespace hartmann::platform {

// Calls write(done, left, wrote) until all size units are written, or until a call fails or
// writes nothing (then error is the system's error code); returns how many units were written,
// size when all were.
template <typename Write>
std::size_t WriteAll(std::size_t size, DWORD& error, Write write) {
  std::size_t done = 0;
  while (done < size) {
    DWORD wrote = 0;
    if (!write(done, size - done, wrote) || wrote == 0) {
      error = GetLastError();
      break;
    }
    done += wrote;
  }
  return done;
}

}  // namespace hartmann::platform
