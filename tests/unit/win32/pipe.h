#pragma once

#include <string>

#include "platform/win32/windows_api.h"

namespace hartmann::testing {

// An anonymous pipe that the test writes to and the code under test reads from (or the other
// way round); both ends are closed with the object.
struct Pipe {
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  void Write(const std::string& bytes) const;
  void CloseWriteEnd();
  void CloseReadEnd();
  // Everything the pipe holds once the write end is closed.
  std::string ReadAll() const;

  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
};

// The UTF-16LE bytes of a text.
std::string Utf16Bytes(const std::u16string& text);

}  // namespace hartmann::testing
