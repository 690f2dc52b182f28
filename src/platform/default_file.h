#pragma once

#include <string>

namespace hartmann::platform {

// The dialog's start: the folder before the default file's last backslash, and the name
// after it when that is a valid file name (otherwise empty).
struct DefaultFileSplit {
  std::u16string folder;
  std::u16string file_name;
};

DefaultFileSplit SplitDefaultFile(const std::u16string& default_file);

}  // namespace hartmann::platform
