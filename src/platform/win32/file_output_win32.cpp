#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/file_error_words.h"
#include "platform/file_output.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"
#include "platform/win32/write_all.h"

namespace hartmann::platform {

bool WriteWholeFile(const std::u16string& path, std::string_view bytes, std::u16string& reason) {
  // A NUL would cut the name short and write another file than the one named.
  if (path.empty() || path.find(u'\0') != std::u16string::npos) {
    reason = WriteErrorText(ERROR_INVALID_NAME);
    return false;
  }
  const std::wstring name = ToWideText(path);
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    reason = error == ERROR_ACCESS_DENIED && IsFolder(name)
                 ? std::u16string(file_error_words::kFolder)
                 : WriteErrorText(error);
    return false;
  }
  DWORD error = 0;
  const std::size_t done =
      WriteAll(bytes.size(), error, [&](std::size_t at, std::size_t left, DWORD& wrote) {
        // At most 1 GiB a call: a DWORD could not hold a larger rest.
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
        return WriteFile(file, bytes.data() + at, wanted, &wrote, nullptr);
      });
  if (done < bytes.size()) {
    reason = WriteErrorText(error);
    CloseHandle(file);
    return false;
  }
  if (!CloseHandle(file)) {
    reason = WriteErrorText(GetLastError());
    return false;
  }
  return true;
}

}  // namespace hartmann::platform
