#pragma once

#include <string>

#include "text/utf8.h"

namespace hartmann::testing {

// A file's path as the program takes it (UTF-16) from the UTF-8 of the test's own paths.
inline std::u16string Path(const std::string& utf8_path) {
  std::u16string text;
  DecodeUtf8(utf8_path, text);
  return text;
}

}  // namespace hartmann::testing
