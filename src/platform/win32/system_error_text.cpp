#include "platform/win32/system_error_text.h"

#include <string>

#include "platform/file_error_words.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace hartmann::platform {

std::u16string SystemErrorText(unsigned long error) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text;
  if (length > 0 && message != nullptr) text.assign(message, length);
  if (message != nullptr) LocalFree(message);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  // An error without a system text is still named, by its number.
  if (text.empty()) text = L"Fehler " + std::to_wstring(error);
  return FromWideText(text);
}

bool IsFolder(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::u16string ReadErrorText(unsigned long error) {
  namespace words = file_error_words;
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return words::kNoSuchFile;
    case ERROR_ACCESS_DENIED:
      return words::kNoReadPermission;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return words::kHeldOpen;
    case ERROR_FILE_TOO_LARGE:
      return words::kTooLarge;
    case ERROR_INVALID_NAME:
      return words::kInvalidName;
    default:
      return SystemErrorText(error);
  }
}

std::u16string WriteErrorText(unsigned long error) {
  namespace words = file_error_words;
  switch (error) {
    case ERROR_PATH_NOT_FOUND:  // the file is created, so it is a folder on the way
    case ERROR_FILE_NOT_FOUND:
      return words::kNoSuchFolder;
    case ERROR_ACCESS_DENIED:
      return words::kNoWritePermission;
    case ERROR_WRITE_PROTECT:
      return words::kWriteProtected;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return words::kHeldOpen;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return words::kDiskFull;
    case ERROR_FILE_TOO_LARGE:
      return words::kTooLarge;
    case ERROR_INVALID_NAME:
      return words::kInvalidName;
    default:
      return SystemErrorText(error);
  }
}

}  // namespace hartmann::platform
