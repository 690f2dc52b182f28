#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "platform/file_error_words.h"
#include "platform/file_output.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"
#include "platform/win32/write_all.h"

namespace hartmann::platform {
namespace {

bool WriteBytes(HANDLE file, std::string_view bytes, std::u16string& reason) {
  DWORD error = 0;
  const std::size_t done =
      WriteAll(bytes.size(), error, [&](std::size_t at, std::size_t left, DWORD& wrote) {
        // At most 1 GiB a call: a DWORD could not hold a larger rest.
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
        return WriteFile(file, bytes.data() + at, wanted, &wrote, nullptr);
      });
  if (done < bytes.size()) {
    reason = WriteErrorText(error);
    return false;
  }
  return true;
}

}  // namespace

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
  if (!WriteBytes(file, bytes, reason)) {
    CloseHandle(file);
    return false;
  }
  if (!CloseHandle(file)) {
    reason = WriteErrorText(GetLastError());
    return false;
  }
  return true;
}

bool BeginFileReplacement(const std::u16string& path, FileReplacement& file,
                          std::u16string& reason) {
  file = FileReplacement{};
  if (path.empty() || path.find(u'\0') != std::u16string::npos) {
    reason = WriteErrorText(ERROR_INVALID_NAME);
    return false;
  }
  const std::wstring name = ToWideText(path);
  if (IsFolder(name)) {
    reason = file_error_words::kFolder;
    return false;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring temporary = name + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(attempt) + L".tmp";
    const HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS) continue;
      reason = WriteErrorText(error);
      return false;
    }
    file.path = path;
    file.temporary = FromWideText(temporary);
    file.handle = reinterpret_cast<std::intptr_t>(handle);
    return true;
  }
  reason = WriteErrorText(ERROR_FILE_EXISTS);
  return false;
}

bool WriteFileReplacement(FileReplacement& file, std::string_view bytes, std::u16string& reason) {
  return WriteBytes(reinterpret_cast<HANDLE>(file.handle), bytes, reason);
}

bool FinishFileReplacement(FileReplacement& file, std::u16string& reason) {
  const HANDLE handle = reinterpret_cast<HANDLE>(file.handle);
  file.handle = -1;
  const std::wstring temporary = ToWideText(file.temporary);
  bool ok = FlushFileBuffers(handle) != 0;
  ok = CloseHandle(handle) != 0 && ok;
  if (ok) {
    ok = MoveFileExW(temporary.c_str(), ToWideText(file.path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!ok) {
    reason = WriteErrorText(GetLastError());
    DeleteFileW(temporary.c_str());
  }
  return ok;
}

void AbandonFileReplacement(FileReplacement& file) {
  if (file.handle == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(file.handle));
  file.handle = -1;
  DeleteFileW(ToWideText(file.temporary).c_str());
}

bool MakeFolders(const std::u16string& path, std::u16string& reason) {
  if (path.empty() || path.find(u'\0') != std::u16string::npos) {
    reason = WriteErrorText(ERROR_INVALID_NAME);
    return false;
  }
  const std::wstring name = ToWideText(path);
  // Each folder on the way, then the folder itself. A part that cannot be made but is a
  // folder (a drive "C:", a share "\\server\share") is fine; the folder itself must be one.
  DWORD error = ERROR_PATH_NOT_FOUND;
  std::wstring blocker;
  // The error of the last part that is no folder, which the folder itself then cannot be in.
  for (std::size_t end = name.find_first_of(L"/\\", 1);;
       end = name.find_first_of(L"/\\", end + 1)) {
    const std::wstring part = name.substr(0, end);
    const wchar_t last = part.back();
    if (last != L'/' && last != L'\\' && !CreateDirectoryW(part.c_str(), nullptr)) {
      const DWORD failed = GetLastError();
      if (!IsFolder(part)) {
        error = failed;
        blocker = part;
      }
    }
    if (end == std::wstring::npos) break;
  }
  if (IsFolder(name)) return true;
  if (error != ERROR_ALREADY_EXISTS) {
    reason = WriteErrorText(error);
    return false;
  }
  std::u16string text(u"„");
  text.append(FromWideText(blocker)).append(u"“ ist eine Datei, kein Ordner");
  reason = std::move(text);
  return false;
}

}  // namespace hartmann::platform
