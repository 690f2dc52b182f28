#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "../support/path_text.h"

namespace hartmann::testing {

// A folder of this test program's own in the temporary folder, under a fresh random name, so
// that the files of another user's run, or of another test program running at the same time,
// are never met (nor left files that cannot be written over); removed when the program ends.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path folder =
          std::filesystem::path(::testing::TempDir()) /
          ("hartmann_fit_" + std::to_string(random()) + "_" + std::to_string(random()));
      std::error_code error;
      if (std::filesystem::create_directory(folder, error)) {
        path_ = folder;
        return;
      }
    }
  }
  ~TempFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes bytes to a fresh file in the test program's temporary folder and gives its path as
// the program's text.
inline std::u16string WriteTempFile(const std::string& name, const std::string& bytes) {
  static const TempFolder folder;
  EXPECT_FALSE(folder.path().empty()) << "no folder of its own in " << ::testing::TempDir();
  const std::string path = (folder.path() / name).string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  EXPECT_TRUE(out.good()) << "cannot write " << path;
  return Path(path);
}

}  // namespace hartmann::testing
