#include "platform/default_file.h"

namespace hartmann::platform {
namespace {

bool IsValidFileName(const std::u16string& name) {
  for (const char16_t ch : name) {
    if (ch < 0x20) return false;
    if (std::u16string_view(u"\"*/:<>?\\|").find(ch) != std::u16string_view::npos) return false;
  }
  return true;
}

}  // namespace

DefaultFileSplit SplitDefaultFile(const std::u16string& default_file) {
  DefaultFileSplit split;
  const std::size_t backslash = default_file.rfind(u'\\');
  // A default file whose only backslash is its first character is all file name.
  if (backslash == std::u16string::npos || backslash == 0) {
    split.file_name = default_file;
  } else {
    split.folder = default_file.substr(0, backslash);
    split.file_name = default_file.substr(backslash + 1);
  }
  if (!IsValidFileName(split.file_name)) split.file_name.clear();
  return split;
}

}  // namespace hartmann::platform
