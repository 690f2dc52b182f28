#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace hartmann::testing {

// Writes bytes to a fresh file in the test's temporary folder and gives its path as the
// program's text. Names are ASCII, so widening each byte converts them.
inline std::u16string WriteTempFile(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + "hartmann_fit_" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return std::u16string(path.begin(), path.end());
}

}  // namespace hartmann::testing
