#include <string>

#include "platform/report_viewer.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"
// After windows.h, which they build on.
#include <shellapi.h>
#include <shlobj.h>

namespace hartmann::platform {

std::u16string ReportCacheFolder(std::u16string& reason) {
  wchar_t local[MAX_PATH] = {};
  const HRESULT found = SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                         SHGFP_TYPE_CURRENT, local);
  if (FAILED(found)) {
    reason = u"kein Ordner %LOCALAPPDATA%: " + SystemErrorText(static_cast<unsigned long>(found));
    return {};
  }
  std::wstring folder = local;
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  folder += L"hartmann-fit";
  if (!CreateDirectoryW(folder.c_str(), nullptr)) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (error != ERROR_ALREADY_EXISTS || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      reason = WriteErrorText(error);
      return {};
    }
  }
  return FromWideText(folder + L"\\");
}

bool OpenWithViewer(const std::u16string& path, std::u16string& reason) {
  const std::wstring file = ToWideText(path);
  // The shell's program for the file's type; a value above 32 is success.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result > 32) return true;
  reason = u"kein Programm zum Anzeigen gefunden (" +
           SystemErrorText(result == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION
                                                    : static_cast<unsigned long>(GetLastError())) +
           u")";
  return false;
}

}  // namespace hartmann::platform
