#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/file_access.h"
#include "platform/file_error_words.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace hartmann::platform {
namespace {

HANDLE ToHandle(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

}  // namespace

// Share mode 0: the file is not opened while another program holds it, and nobody writes to
// it while it is being read.
FileHandle OpenDataFile(const std::u16string& path, std::u16string& reason) {
  // A NUL would cut the name short and open another file than the one named.
  if (path.find(u'\0') != std::u16string::npos) {
    reason = ReadErrorText(ERROR_INVALID_NAME);
    return kNoFile;
  }
  const std::wstring name = ToWideText(path);
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    reason = error == ERROR_ACCESS_DENIED && IsFolder(name)
                 ? std::u16string(file_error_words::kFolder)
                 : ReadErrorText(error);
    return kNoFile;
  }
  // Devices and pipes are no data files: a read from them could wait for ever.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    reason = file_error_words::kNotRegular;
    return kNoFile;
  }
  return reinterpret_cast<FileHandle>(file);
}

std::int64_t ReadDataFile(FileHandle file, unsigned char* buffer, std::size_t size,
                          std::u16string& reason) {
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 0x7FFFFFFF));
  DWORD got = 0;
  if (!ReadFile(ToHandle(file), buffer, wanted, &got, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    reason = ReadErrorText(error);
    return -1;
  }
  return static_cast<std::int64_t>(got);
}

std::int64_t DataFileSize(FileHandle file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(ToHandle(file), &size)) return -1;
  return static_cast<std::int64_t>(size.QuadPart);
}

void CloseDataFile(FileHandle file) {
  CloseHandle(ToHandle(file));
}

}  // namespace hartmann::platform
